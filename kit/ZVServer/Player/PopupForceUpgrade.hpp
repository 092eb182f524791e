// The popup the backend client shows when the backend asks for an app update: its button opens the store
// page named by the remote settings. Needs the core popups and eng_device (URL opening).
#pragma once

#include "kit/ZVCore/UI/PopUpBase.hpp"

namespace ZVServer::Player {

class PopupForceUpgrade : public ZVCore::PopUpBase {
public:
    // Bound to the popup's button; nothing opens while the settings have no store link.
    void OnUpgradePressed();
};

} // namespace ZVServer::Player
