/*
 * Takes the publishing link and the banner path from the settings and hides its object when the
 * link is empty. On the first frame the link is checked before the image is requested, so a button
 * without a link asks for no image. A press reads the link again instead of using the stored one,
 * so it follows settings that changed in between.
 */
#include "kit/ZVCrossPromotion/UI/PublishButton.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/device/OpenUrl.hpp"
#include "engine/ui/Sprite.hpp"
#include "engine/ui/UIImage.hpp"
#include "kit/ZVCore/Umbrella/CoreAccess.hpp"
#include "kit/ZVCore/Umbrella/GameSettingsAccess.hpp"
#include "kit/ZVCore/Umbrella/Umbrella.hpp"
#include "kit/ZVCore/Web/WebImage.hpp"
#include "kit/ZVGameSettings/GameSettings/CoreSettings.hpp"
#include "kit/ZVGameSettings/GameSettings/GameSettings.hpp"
#include "kit/ZVXPromo/UI/XPromoStateMachine.hpp"

#include <memory>

namespace {

// The access, the document and its links can each be null, and each gives a null result. The
// shared pointer keeps the links alive while the caller reads them.
std::shared_ptr<ZVGameSettings::GameSettings::Links> Links() {
    ZVCore::Umbrella::GameSettingsAccess* access = ZVCore::Umbrella::GameSettings();
    const auto settings = access ? access->GetGameSettings() : nullptr;
    return settings ? settings->links : nullptr;
}

} // namespace

std::string PublishButton::GetURL() const {
    const auto links = Links();
    return links && links->publishingLink ? *links->publishingLink : std::string();
}

void PublishButton::OnFirstFrame() {
    m_url = GetURL();
    if (m_url.empty()) {
        Owner().SetActive(false);
        return;
    }
    LoadImage();
}

void PublishButton::LoadImage() {
    const auto links = Links();
    if (!links || !links->publishingBannerURI || links->publishingBannerURI->empty()) return;
    ZVCore::Umbrella::CoreAccess* core = ZVCore::Umbrella::Core();
    const std::optional<std::string> host = core ? core->ContentHostURL() : std::nullopt;
    // The banner path is appended to the content host, so without a host there is no address to
    // request and the image stays as it is.
    if (!host) return;
    const eng::Handle<PublishButton> self(*this);
    ZVCore::WebImage::Request(
        *host + *links->publishingBannerURI,
        [self](const ZVCore::ServerImage& image) {
            // The image can arrive after the button or its banner is gone; both handles are
            // checked before the sprite is set.
            PublishButton* button = self.Get();
            eng::UIImage* banner = button ? button->m_banner.Get() : nullptr;
            if (banner && image.texture)
                banner->SetSprite(eng::Sprite::FromImage(*image.texture, "publishing"));
        },
        [](const std::string&) {}, nullptr, std::string(CANCEL_KEY), -1.0f);
}

void PublishButton::OnPublishPressed() {
    const std::string url = GetURL();
    if (!ZVXPromo::UI::IsOpenableUrl(url)) {
        eng::Log(eng::LogLevel::Warning, "crosspromotion", "the publishing link is not a web or store link");
        return;
    }
    eng::OpenUrl(url);
}
