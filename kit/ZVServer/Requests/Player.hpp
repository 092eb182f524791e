// The backend's player record (type tag "player") and its acquisition entries. Nothing of it is
// uploaded: the client changes the player through the update requests. Needs the record model.
#pragma once

#include "kit/ZVServer/Requests/ServerObjectDocument.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ZVServer::Requests {

class Player : public ServerObjectDocument {
public:
    static constexpr const char* TYPE_TAG = "player";

    // Where the install came from; not a document.
    class Acquisition : public ServerObjectBase {
    public:
        std::optional<std::string> status;
        std::optional<std::string> source;
        std::optional<std::string> sourceHash;
        std::optional<std::string> campaign;
        std::optional<std::string> campaignHash;

        void AddMappings() override;
    };

    // Texts stay null until their key arrives, so "no value" and "" differ as they do on the backend.
    std::optional<std::string> country;
    std::optional<std::string> pushNotificationToken;
    std::optional<std::string> status;
    // Epoch ms.
    std::int64_t lastActive = 0;
    std::optional<std::string> playerType;
    std::optional<std::vector<std::shared_ptr<Acquisition>>> acquisition;
    bool recordAnalytics = false;
    // The hashed advertising id the backend holds.
    std::optional<std::string> advertisingID;
    std::optional<std::string> vendorID;
    bool pristinePlayer = false;
    std::optional<std::string> circletBusinessToken;
    std::optional<std::string> adjustID;
    bool reinstall = false;

    void AddMappings() override;
};

} // namespace ZVServer::Requests
