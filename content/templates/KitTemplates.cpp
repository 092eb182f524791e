/*
 * Registers the kit's templates area by area; a new area's register function has to be called here
 * too.
 */
#include "content/templates/KitTemplates.hpp"

namespace content {

void RegisterKitTemplates() {
    RegisterSplashScreenTemplate();
    RegisterLoadingScreenTemplate();
    RegisterInfoPopUpTemplates();
    RegisterAdTemplates();
    RegisterMetaPopupTemplates();
    RegisterGDPRPopUpTemplate();
    RegisterCrossPromotionTemplates();
    RegisterXPromoTemplates();
}

} // namespace content
