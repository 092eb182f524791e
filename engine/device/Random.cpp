/*
 * Maps raw 32-bit draws to integers, floats and points, first for a standalone generator and then
 * for the process-wide one. The process-wide calls share a generator and a script queue under one
 * mutex; each looks at the queue first and falls back to the generator when it is empty.
 * RandomGenerator itself takes no lock, so a separate instance needs its own protection if threads
 * share it.
 */
#include "engine/device/Random.hpp"

#include "engine/events/StaticRegistry.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <optional>

namespace eng {

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Widened to 64 bits because the difference can exceed int; the largest span, 2^32 - 1, still
    // fits.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Multiply-shift with rejection of the short first interval: unbiased and portable.
    std::uint64_t product = static_cast<std::uint64_t>(NextBits()) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        // Unsigned negation makes this 2^32 mod span. For span 6 it is 4, so low words 0 to 3 are
        // redrawn and each result keeps an equal share. It is below span, which lets the outer
        // test skip the division for most draws.
        const std::uint32_t threshold = static_cast<std::uint32_t>(-span) % span;
        while (low < threshold) {
            product = static_cast<std::uint64_t>(NextBits()) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(min + static_cast<std::int64_t>(product >> 32));
}

float RandomGenerator::Value() {
    // 24 bits fill a float mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(NextBits() >> 8) / 16777215.0f;
}

float RandomGenerator::Range(float min, float max) {
    const float t = Value();
    const float value = min + (max - min) * t;
    // Rounding can carry the sum just past an end. Ordering the bounds also lets min exceed max.
    return std::clamp(value, std::min(min, max), std::max(min, max));
}

glm::vec3 RandomGenerator::InsideUnitSphere() {
    // Points in the cube's corners are thrown away, so about 52% pass and the number of draws used
    // varies per call.
    for (;;) {
        const glm::vec3 point(Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f, Value() * 2.0f - 1.0f);
        if (point.x * point.x + point.y * point.y + point.z * point.z <= 1.0f) return point;
    }
}

namespace {

struct RandomState {
    std::mutex mutex;
    RandomGenerator generator;
    std::deque<double> script;

    std::optional<double> Scripted() {
        if (script.empty()) return std::nullopt;
        const double value = script.front();
        script.pop_front();
        // NaN would pass through a clamp unchanged and has no int value, so it counts as 0.
        return std::isnan(value) ? 0.0 : value;
    }
};

RandomState& State() {
    static RandomState state;
    // Reset calls State again, so the hook may run only after this initialisation has finished.
    static const ResetHookId hook = StaticRegistry::Register("eng.Random", [] { Random::Reset(); });
    (void)hook;
    return state;
}

float ClampToFloat(double value, float lo, float hi) {
    // Clamps before narrowing, so a huge double never reaches the float conversion.
    return static_cast<float>(std::clamp(value, static_cast<double>(lo), static_cast<double>(hi)));
}

} // namespace

void Random::Seed(int seed) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    // Negative seeds wrap, so -1 becomes 4294967295. Queued script values stay.
    state.generator.Seed(static_cast<std::uint32_t>(seed));
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (const auto scripted = state.Scripted()) {
        const double rounded = std::round(*scripted);
        // Clamped while still a double, since casting an out-of-range value to int is undefined.
        // In Range(0, 3), 2.5 rounds to 3 and ends as 2.
        return static_cast<int>(
            std::clamp(rounded, static_cast<double>(min), static_cast<double>(maxExclusive) - 1));
    }
    return state.generator.Range(min, maxExclusive);
}

float Random::Range(float min, float max) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (const auto scripted = state.Scripted())
        return ClampToFloat(*scripted, std::min(min, max), std::max(min, max));
    return state.generator.Range(min, max);
}

float Random::Value() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (const auto scripted = state.Scripted()) return ClampToFloat(*scripted, 0.0f, 1.0f);
    return state.generator.Value();
}

glm::vec3 Random::InsideUnitSphere() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.script.empty()) {
        glm::vec3 point(0.0f);
        for (int i = 0; i < 3; ++i)
            point[i] = ClampToFloat(state.Scripted().value_or(0.0), -1.0f, 1.0f);
        const float lengthSquared = point.x * point.x + point.y * point.y + point.z * point.z;
        if (lengthSquared > 1.0f) point /= std::sqrt(lengthSquared);
        return point;
    }
    return state.generator.InsideUnitSphere();
}

void Random::Script(std::span<const double> values) {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.script.insert(state.script.end(), values.begin(), values.end());
}

std::size_t Random::ScriptedLeft() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    return state.script.size();
}

void Random::ClearScript() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.script.clear();
}

void Random::Reset() {
    auto& state = State();
    std::lock_guard lock(state.mutex);
    state.generator.Seed(RandomGenerator::DEFAULT_SEED);
    state.script.clear();
}

} // namespace eng
