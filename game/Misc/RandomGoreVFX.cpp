/*
 * Holds effect objects through handles and switches on one picked at random.
 */
#include "game/Misc/RandomGoreVFX.hpp"

#include "engine/core/Object.hpp"
#include "engine/device/Random.hpp"

void RandomGoreVFX::SetParticleObjects(const std::vector<eng::Object*>& objects) {
    m_particleObjects.clear();
    for (eng::Object* object : objects)
        m_particleObjects.emplace_back(object);
}

void RandomGoreVFX::PlayRandomVFX() {
    if (m_particleObjects.empty()) return;
    // The size is passed as the upper bound, so the index is valid only because Range excludes it.
    const int index = eng::Random::Range(0, static_cast<int>(m_particleObjects.size()));
    if (eng::Object* effect = m_particleObjects[static_cast<std::size_t>(index)].Get())
        effect->SetActive(true);
}
