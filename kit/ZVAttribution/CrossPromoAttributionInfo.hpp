// What a cross-promotion impression or click tells the attribution provider. Standard library only.
#pragma once

namespace ZVAttribution {

// Least form: filled in with attribution.
// Its fields arrive with the cross-promotion creatives.
struct CrossPromoAttributionInfo {};

} // namespace ZVAttribution
