// Components the kit's scenes carry for the editor only: the template painter's settings (it scatters
// copies of templates over surfaces while editing; nothing of it runs in play) and three markers with no
// behaviour. Needs eng_core.
#pragma once

#include "engine/core/Component.hpp"
#include "engine/core/Handle.hpp"
#include "engine/render/Colour.hpp"
#include "engine/scenes/Template.hpp"

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace ZVGameplay {

// Plain data with public fields and no methods. Nothing here checks a value or keeps two fields
// consistent, so code that reads them must cope with whatever they hold.
class PrefabPainter final : public eng::Component {
public:
    // The numbers are written out, so adding or moving a name leaves the others' values alone.
    // Keep them fixed wherever a value is kept as an integer.
    enum class HandleType { CIRCLE = 0, CUBE = 1, SPHERE = 2 };
    enum class SpawnOrigin { CENTRE = 0, BOTTOM = 1 };
    enum class RotationDirection { UP = 0, DOWN = 1, FORWARD = 2, BACKWARD = 3, RIGHT = 4, LEFT = 5 };
    // All 32 bits are set, so a bitwise AND with any single layer bit is non-zero.
    static constexpr unsigned ALL_LAYERS = 0xffffffffu;

    std::vector<eng::Template> prefabToSpawn;
    // Starts empty like the template list above, and nothing here ties the two lengths together.
    std::vector<float> randomWeights;
    eng::Handle<eng::Object> spawnParent;
    unsigned mask = ALL_LAYERS;
    unsigned layersToCheckContact = ALL_LAYERS;
    bool snapYToSurface = false;
    float spawnTime = 0.1f;
    int maxSpawnAttempts = 10;
    bool allowOverlap = false;
    bool rotateAlignToSurface = false;
    bool noContact = false;
    glm::vec3 spawnOffset{0.0f};
    eng::Colour handleColour{1.0f, 0.0f, 0.0f, 1.0f};
    HandleType handleType = HandleType::CIRCLE;
    SpawnOrigin spawnOrigin = SpawnOrigin::CENTRE;
    RotationDirection rotationDirection = RotationDirection::UP;
    bool spawnOnEdge = false;
    bool physicsOptions = false;
    bool contactOptions = false;
    bool editorOptions = true;
    bool spawnOptions = true;
    bool rotationOptions = false;
    bool info = false;
    int maxIterations = 50;
    float size = 1.0f;
    float sizeIncrease = 0.1f;
    float density = 1.0f;
    bool randomRotEnabled = false;
    bool randomRotEnabledX = false;
    bool randomRotEnabledY = false;
    bool randomRotEnabledZ = false;
    glm::vec2 randomRotationX{0.0f};
    glm::vec2 randomRotationY{0.0f};
    glm::vec2 randomRotationZ{0.0f};
    // Weak handles: an entry whose object has been destroyed reads as empty, so check Get() before
    // use.
    std::vector<eng::Handle<eng::Object>> spawnedChildren;
};

// These types add no members or overrides; a component's type is all the information it carries.
class AutomatedLightingHelper final : public eng::Component {};
class CrashReportsTester final : public eng::Component {};
class MatchBoxCollider final : public eng::Component {};

} // namespace ZVGameplay
