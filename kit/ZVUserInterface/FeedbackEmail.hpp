// The feedback e-mail opened through the platform's URL opener: "mailto:" + recipient + "?subject=" +
// subject + "&body=" + body, subject and body form-escaped with every "+" then written as "%20". The
// recipient is escaped too, so no text can add header fields. Needs eng_net and eng_device.
#pragma once

#include <string>
#include <string_view>

namespace ZVUserInterface {

[[nodiscard]] std::string FeedbackEmailUrl(std::string_view recipient, std::string_view subject,
                                           std::string_view body);
// The backend player id, empty without the server area.
[[nodiscard]] std::string BackendPlayerId();
// Opens the e-mail.
void OpenFeedbackEmail(std::string_view recipient, std::string_view subject, std::string_view body);

} // namespace ZVUserInterface
