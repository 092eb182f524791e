// A button that shows the publisher's banner image named by the settings document and opens the
// publishing link; it hides itself when there is no link. Needs the settings document and web images.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <string>

namespace eng {
class UIImage;
}

class PublishButton : public eng::Component {
public:
    static constexpr const char* CANCEL_KEY = "PublishingBanner";

    // Editor-set.
    eng::Handle<eng::UIImage> m_banner;

    // The settings document's publishing link, "" without one.
    [[nodiscard]] std::string GetURL() const;
    void LoadImage();
    void OnPublishPressed();

protected:
    void OnFirstFrame() override;

private:
    std::string m_url;
};
