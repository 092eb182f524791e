/*
 * Reaches the engine's selection service: Get needs a current engine, while Find returns null
 * without one.
 */
#include "engine/ui/UISelection.hpp"

#include "engine/core/Object.hpp"

namespace eng {

UISelection& UISelection::Get() {
    return Engine::Current()->Service<UISelection>();
}

UISelection* UISelection::Find() noexcept {
    Engine* engine = Engine::Current();
    return engine ? engine->FindService<UISelection>() : nullptr;
}

} // namespace eng
