// Scene component that gives the rating prompt its popup template; the ratings manager's delegate.
// Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/scenes/Template.hpp"

#include <optional>

namespace ZVRating {

class RatingInterface : public eng::Component {
public:
    // Editor-set: the five-star popup (a RatePopUp on its root).
    std::optional<eng::Template> m_prefabRatingPopUp;

    [[nodiscard]] std::optional<eng::Template> GetRatingPrefabObject() const { return m_prefabRatingPopUp; }
};

} // namespace ZVRating
