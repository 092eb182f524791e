/*
 * Links open events through a shared map from join key to join id. SetAsNewInstance writes a fresh
 * id for the event's key, and ApplySpecialParams looks the id up at each read, so an event picks
 * up the latest id given to its key.
 */
#include "kit/ZVCore/Umbrella/Schemas/OpenSchema.hpp"

#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Base/TypeName.hpp"

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <random>
#include <typeinfo>

namespace ZVAnalytics::Analytics {

std::map<std::string, std::string> OpenSchema::s_jointKeys;

namespace {
const eng::ResetHookId RESET_HOOK =
    eng::StaticRegistry::Register("ZVAnalytics::OpenSchema", [] { OpenSchema::s_jointKeys.clear(); });
} // namespace

std::string OpenSchema::NewGuid() {
    static std::mutex mutex;
    static std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t high;
    std::uint64_t low;
    {
        std::lock_guard lock(mutex);
        high = engine();
        low = engine();
    }
    // Version 4, variant 1.
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull;
    // Sets the top two bits to 10, so the fourth group starts with 8, 9, a or b.
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;
    // 32 hex digits, 4 hyphens and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof(text), "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xFFFF), static_cast<unsigned>(high & 0xFFFF),
                  static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
}

void OpenSchema::SetAsNewInstance() {
    m_isNewInstance = true;
    // The key is computed now, so whatever it depends on, such as a popup's type, must be set
    // first.
    if (const std::optional<std::string> key = GetUniqueKeyForJoin()) s_jointKeys[*key] = NewGuid();
}

std::optional<std::string> OpenSchema::GetUniqueKeyForJoin() const {
    std::string name = ZVCore::DemangledTypeName(typeid(*this));
    // Keeps only what follows the last "::", so "A::B::C" gives "C".
    if (const std::size_t colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

void OpenSchema::ApplySpecialParams() {
    BaseSchema::ApplySpecialParams();
    if (!RequiresJoinKey()) return;
    const std::optional<std::string> key = GetUniqueKeyForJoin();
    if (!key) return;
    if (const auto it = s_jointKeys.find(*key); it != s_jointKeys.end())
        SetDictValue<AnalyticParameterTypes::EventJointID>(it->second);
}

} // namespace ZVAnalytics::Analytics
