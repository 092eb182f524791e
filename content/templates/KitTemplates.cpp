#include "content/templates/KitTemplates.hpp"

namespace content {

void RegisterKitTemplates() {
    RegisterSplashScreenTemplate();
    RegisterLoadingScreenTemplate();
    RegisterInfoPopUpTemplates();
    RegisterAdTemplates();
    RegisterMetaPopupTemplates();
    RegisterGDPRPopUpTemplate();
    RegisterXPromoTemplates();
}

} // namespace content
