#include "kit/ZVXPromo/UI/XPromoMediaState.hpp"

#include "engine/render/Image.hpp"
#include "engine/sdk/VideoPlayer.hpp"
#include "engine/storage/Files.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"

namespace ZVXPromo::UI {

using ZVCore::Umbrella;

XPromoMediaState::~XPromoMediaState() {
    StopPlayer();
}

void XPromoMediaState::OnStart(IDelegate* delegate) {
    XPromoState::OnStart(delegate);
    Umbrella::CoreAccess* core = Umbrella::Core();
    const std::optional<std::string> path = core ? core->GetCachedResource(Url()) : std::nullopt;
    if (!path) {
        Refuse("the stage file is not in the cache");
        return;
    }
    if (Type() != AssetType::MP4) {
        const auto bytes = eng::Files::ReadBytes(*path);
        std::optional<eng::Image> picture = bytes ? eng::DecodeImage(*bytes) : std::nullopt;
        if (!picture) {
            Refuse("the picture cannot be decoded");
            return;
        }
        m_picture = std::make_shared<eng::Image>(std::move(*picture));
        return;
    }
    m_playerAlive = std::make_shared<bool>(true);
    const std::weak_ptr<bool> alive = m_playerAlive;
    m_player = eng::sdk::VideoPlayer::Create();
    m_player->SetLooping(true);
    m_player->onError = [this, alive](const std::string& message) {
        if (alive.lock()) Refuse("the video cannot play: " + message);
    };
    m_player->Play(*path);
}

void XPromoMediaState::StopPlayer() {
    if (m_playerAlive) *m_playerAlive = false;
    m_playerAlive.reset();
    if (m_player) m_player->Stop();
    m_player.reset();
}

void XPromoMediaState::OnExit() {
    StopPlayer();
    XPromoState::OnExit();
}

void XPromoMediaState::OnSkipped() {
    StopPlayer();
    XPromoState::OnSkipped();
}

} // namespace ZVXPromo::UI
