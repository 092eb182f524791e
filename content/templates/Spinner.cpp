/*
 * Each update adds a negative z step: 270 degrees over 0.02 seconds gives -5.4.
 */
#include "content/templates/Spinner.hpp"

#include "engine/core/Transform.hpp"
#include "engine/time/Time.hpp"

namespace content {

void Spinner::OnUpdate() {
    GetTransform().Rotate({0.0f, 0.0f, -m_degreesPerSecond * eng::Time::UnscaledDeltaTime()});
}

} // namespace content
