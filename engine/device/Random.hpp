// Seedable random numbers with a mapping of our own, so a seed gives the same draws on every run,
// compiler and platform. Random is the one process-wide generator; tests may script its draws.
#pragma once

#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <span>

namespace eng {

// One generator as a value, for code that wants its own stream.
class RandomGenerator {
public:
    static constexpr std::uint32_t DEFAULT_SEED = 5489u;

    explicit RandomGenerator(std::uint32_t seed = DEFAULT_SEED) : m_engine(seed) {}

    void Seed(std::uint32_t seed) { m_engine.seed(seed); }

    // The raw 32-bit stream (mt19937, whose output the standard fixes).
    [[nodiscard]] std::uint32_t NextBits() { return static_cast<std::uint32_t>(m_engine()); }

    // Uniform in [min, maxExclusive), without modulo bias; min itself when maxExclusive <= min (no draw).
    [[nodiscard]] int Range(int min, int maxExclusive);
    // Uniform in [min, max], both ends reachable.
    [[nodiscard]] float Range(float min, float max);
    // Uniform in [0, 1], both ends reachable.
    [[nodiscard]] float Value();
    // Uniform in the unit ball.
    [[nodiscard]] glm::vec3 InsideUnitSphere();

private:
    std::mt19937 m_engine;
};

// The process-wide generator; thread-safe. Starts from RandomGenerator::DEFAULT_SEED (the app seeds it
// from the clock); ResetAllStatics reseeds that and drops any script.
class Random {
public:
    static void Seed(int seed);

    [[nodiscard]] static int Range(int min, int maxExclusive);
    [[nodiscard]] static float Range(float min, float max);
    [[nodiscard]] static float Value();
    [[nodiscard]] static glm::vec3 InsideUnitSphere();

    // Queues results for the next draws, in order; once the queue is empty draws come from the generator
    // again (which scripted draws do not advance). Each value is the result itself, clamped into the
    // draw's range: Range(int) rounds it, InsideUnitSphere takes three values (x, y, z) and scales a
    // point outside the ball onto its surface. A Range(int) that makes no draw takes nothing.
    static void Script(std::span<const double> values);
    static void Script(std::initializer_list<double> values) {
        Script(std::span(values.begin(), values.size()));
    }
    [[nodiscard]] static std::size_t ScriptedLeft();
    static void ClearScript();

    static void Reset();
};

} // namespace eng
