/*
 * Copies the clip's template behaviour, so plays share no fired flag.
 */
#include "game/Gameplay/ScriptControlledClip.hpp"

std::unique_ptr<eng::PlayableBehaviour> ScriptControlledClip::CreatePlayable() const {
    return std::make_unique<ScriptControlBehaviour>(templateBehaviour);
}
