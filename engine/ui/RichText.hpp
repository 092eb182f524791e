// Markup tags in UI text ("<b>", "</color>", "<size=40>", "<#ff0000>"): removed for display and
// measuring; anything that does not look like a tag ("a < b", "<3") stays. Needs the standard library.
#pragma once

#include <string>
#include <string_view>

namespace eng {

[[nodiscard]] std::string StripRichTextTags(std::string_view text);

} // namespace eng
