#include "kit/ZVCore/Umbrella/Schemas/BaseSchema.hpp"

namespace ZVAnalytics::Analytics {

std::string BaseSchema::GetTextParameter(std::string_view key) const {
    const ZVCore::Value* value = m_parameters.Find(key);
    return value ? value->ToString() : std::string();
}

} // namespace ZVAnalytics::Analytics
