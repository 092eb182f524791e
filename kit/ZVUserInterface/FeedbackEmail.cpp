/*
 * Builds a mailto link from three texts and hands it to the platform's URL opener. Each text is
 * escaped on its own before joining, so only the separators written here can split the link into
 * fields.
 */
#include "kit/ZVUserInterface/FeedbackEmail.hpp"

#include "engine/device/OpenUrl.hpp"
#include "engine/net/UrlEscape.hpp"
#include "kit/ZVCore/Umbrella/ServerAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace ZVUserInterface {
namespace {

// For example "a b+c" is form-escaped to "a+b%2Bc" and leaves as "a%20b%2Bc". A typed plus is
// already "%2B" when the loop runs, so each "+" found stands for a space.
std::string Escape(std::string_view text) {
    std::string escaped = eng::net::EscapeUrl(text);
    std::string spaced;
    for (const char c : escaped) {
        if (c == '+')
            spaced += "%20";
        else
            spaced.push_back(c);
    }
    return spaced;
}

// Keeps the address readable ("@" and ".") while nothing can end it early.
std::string EscapeRecipient(std::string_view recipient) {
    std::string escaped = Escape(recipient);
    // A typed "%40" arrives here as "%2540", which the search does not match, so it stays text.
    for (std::string::size_type at = escaped.find("%40"); at != std::string::npos;
         at = escaped.find("%40", at))
        escaped.replace(at, 3, "@");
    return escaped;
}

} // namespace

std::string FeedbackEmailUrl(std::string_view recipient, std::string_view subject, std::string_view body) {
    return "mailto:" + EscapeRecipient(recipient) + "?subject=" + Escape(subject) + "&body=" + Escape(body);
}

std::string BackendPlayerId() {
    ZVCore::Umbrella::ServerAccess* server = ZVCore::Umbrella::Server();
    return server ? server->GetPlayerID() : std::string();
}

void OpenFeedbackEmail(std::string_view recipient, std::string_view subject, std::string_view body) {
    eng::OpenUrl(FeedbackEmailUrl(recipient, subject, body));
}

} // namespace ZVUserInterface
