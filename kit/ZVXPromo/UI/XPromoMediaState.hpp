// The picture and video stages of a creative: the cached file decoded into a picture, or played looping
// by the platform's video player. A missing, truncated or foreign file ends the stage and forgets the
// cached file. Needs the platform video player and image decoder, and the facade.
#pragma once

#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include <memory>
#include <optional>

namespace eng {
struct Image;
}
namespace eng::sdk {
class VideoPlayer;
}

namespace ZVXPromo::UI {

class XPromoMediaState final : public XPromoState {
public:
    using XPromoState::XPromoState;
    ~XPromoMediaState() override;

    void OnStart(IDelegate* delegate) override;
    void OnExit() override;
    void OnSkipped() override;

    [[nodiscard]] const std::shared_ptr<eng::sdk::VideoPlayer>& Player() const noexcept { return m_player; }
    [[nodiscard]] bool HasPicture() const noexcept { return m_picture != nullptr; }

private:
    void StopPlayer();

    std::shared_ptr<eng::sdk::VideoPlayer> m_player;
    std::shared_ptr<eng::Image> m_picture;
    std::shared_ptr<bool> m_playerAlive;
};

} // namespace ZVXPromo::UI
