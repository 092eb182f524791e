// A set of inactive effect objects; playing activates one of them at random. Needs eng_core and the
// process-wide random generator.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"

#include <vector>

class RandomGoreVFX final : public eng::Component {
public:
    void SetParticleObjects(const std::vector<eng::Object*>& objects);
    // Activates one uniformly chosen effect object (nothing when none is left).
    void PlayRandomVFX();

    [[nodiscard]] const std::vector<eng::Handle<eng::Object>>& ParticleObjects() const noexcept {
        return m_particleObjects;
    }

private:
    std::vector<eng::Handle<eng::Object>> m_particleObjects;
};
