/*
 * Turns a small table of themes into chunk scenes and castle templates that are built on demand.
 * RegisterLevelScenes ties each name to a builder, and LevelThemes lists the same scene names for
 * the level manager; both get them from SceneName, so the two cannot drift apart. An end chunk
 * holds only an empty container for a castle, while the castle itself is a separate template with
 * its king, spawn point and end timeline.
 */
#include "content/levels/LevelScenes.hpp"

#include "content/battle/BattleChunk.hpp"
#include "content/camera/CameraRig.hpp"
#include "content/units/KingTemplates.hpp"
#include "engine/core/Engine.hpp"
#include "engine/core/Layers.hpp"
#include "engine/core/Object.hpp"
#include "engine/physics/Collider.hpp"
#include "engine/scenes/SceneManager.hpp"
#include "engine/scenes/Templates.hpp"
#include "engine/timeline/TimelinePlayer.hpp"
#include "game/Gameplay/Castle.hpp"
#include "game/Gameplay/ChunkData.hpp"
#include "game/Misc/MeshLook.hpp"
#include "kit/ZVGameplay/Scenario/Chunk.hpp"

#include <glm/gtc/quaternion.hpp>

#include <string>

namespace content {

namespace {

// The id goes into the castle template paths and is what CastleCount matches, while sceneName goes
// into scene and castle object names. The castle count sets how many templates are registered,
// with indices from 0 to castles - 1.
struct Theme {
    const char* id;
    const char* sceneName; // prefix of the theme's scene names
    eng::Colour ground;
    int castles;
};

// Used by both the registration and the theme table, which number battle chunks from 1.
constexpr int BATTLE_CHUNKS_PER_THEME = 3;
constexpr float HALF_WIDTH = 20.0f;
// The castle container stands in the middle of the end chunk, the castle's door facing the army (-z).
constexpr float CASTLE_CONTAINER_Z = 15.0f;
// Also the height of the king's spawn point, which keeps him on top of the keep.
constexpr float CASTLE_HEIGHT = 6.0f;

// The registered builders keep references to these entries, so the table must live as long as the
// registrations; a local copy would leave them dangling.
const Theme THEMES[] = {
    {"grass", "Grass", {0.30f, 0.55f, 0.25f, 1.0f}, 3},
    {"snow", "Snow", {0.88f, 0.90f, 0.95f, 1.0f}, 2},
    {"sand", "Sand", {0.85f, 0.74f, 0.50f, 1.0f}, 1},
};

// A negative number means no suffix: the snow theme gives "SnowEndChunk", and "SnowBattleChunk2"
// for number 2.
std::string SceneName(const Theme& theme, const char* part, int number = -1) {
    std::string name = std::string(theme.sceneName) + part;
    if (number >= 0) name += std::to_string(number);
    return name;
}

// A chunk root: placed on the chain by its Chunk when the scene is built.
eng::Object& ChunkRoot(const std::string& name) {
    eng::Object& root = eng::Object::Create(name);
    root.AddComponent<ZVGameplay::Chunk>().SetEndPoint({0.0f, 0.0f, CHUNK_LENGTH});
    return root;
}

void AddGround(eng::Object& root, const Theme& theme) {
    eng::Object& ground = eng::Object::Create("Ground", &root);
    ground.SetLayer(eng::Layers::FLOOR);
    // The box is 1 thick and centred at -0.5, so its top lies at y = 0; centred at z = 15, it
    // covers the chunk from 0 to 30.
    ground.GetTransform().SetLocalPosition({0.0f, -0.5f, 0.5f * CHUNK_LENGTH});
    const glm::vec3 size(2.0f * HALF_WIDTH, 1.0f, CHUNK_LENGTH);
    ground.AddComponent<eng::BoxCollider>(size);
    ground.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, size, eng::Material{theme.ground});
}

void BuildBackground(const Theme& theme) {
    // Scenery only: no chunk, no collider.
    eng::Object& root = eng::Object::Create(SceneName(theme, "Background"));
    eng::Object& plain = eng::Object::Create("Plain", &root);
    // The top of the plain is at -0.55, below the chunks' ground surface at 0, so the two never
    // share a plane and flicker. Along z it reaches from -90 to 210.
    plain.GetTransform().SetLocalPosition({0.0f, -1.05f, 60.0f});
    // A darker copy of the ground colour, with alpha left as it is.
    eng::Colour far = theme.ground;
    far.r *= 0.8f;
    far.g *= 0.8f;
    far.b *= 0.8f;
    plain.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, glm::vec3(200.0f, 1.0f, 300.0f),
                                 eng::Material{far});
}

// The end flag both marks the chunk data and adds the castle container; a start chunk gets
// neither.
void BuildPlainChunk(const Theme& theme, const char* part, bool end) {
    eng::Object& root = ChunkRoot(SceneName(theme, part));
    AddGround(root, theme);
    eng::Object& data = eng::Object::Create("ChunkData", &root);
    ChunkData& chunk = data.AddComponent<ChunkData>();
    chunk.SetIsEndChunk(end);
    if (end) {
        eng::Object& container = eng::Object::Create("CastleContainer", &root);
        container.GetTransform().SetLocalPosition({0.0f, 0.0f, CASTLE_CONTAINER_Z});
        // Facing the army that comes along +z.
        container.GetTransform().SetLocalRotation(
            glm::angleAxis(glm::pi<float>(), glm::vec3(0.0f, 1.0f, 0.0f)));
        chunk.SetCastleContainer(&container);
    }
}

// The number only affects the scene's name, so a theme's battle chunks are otherwise built alike.
void BuildThemedBattleChunk(const Theme& theme, int number) {
    BattleChunkObjects objects = BuildBattleChunk();
    objects.root->SetName(SceneName(theme, "BattleChunk", number));
    objects.root->AddComponent<ZVGameplay::Chunk>().SetEndPoint({0.0f, 0.0f, CHUNK_LENGTH});
    // The stage's centre sits in the middle of the chunk.
    objects.centre->GetTransform().SetLocalPosition({0.0f, 0.0f, 0.5f * CHUNK_LENGTH});
    // The ground comes from BuildBattleChunk, so it is only moved and given the theme's look here
    // instead of going through AddGround. A chunk without that child is left as it is.
    if (eng::Object* ground = objects.root->FindChild("Ground")) {
        ground->GetTransform().SetLocalPosition({0.0f, -0.5f, 0.5f * CHUNK_LENGTH});
        ground->AddComponent<MeshLook>(eng::PrimitiveMesh::Box,
                                       glm::vec3(2.0f * HALF_WIDTH, 1.0f, CHUNK_LENGTH),
                                       eng::Material{theme.ground});
    }
}

eng::Object& BuildCastle(const Theme& theme, int index) {
    eng::Object& root = eng::Object::Create(std::string("Castle_") + theme.sceneName + std::to_string(index));
    // Later castles are wider: 8, 10 and 12 for indices 0, 1 and 2.
    const float width = 8.0f + 2.0f * static_cast<float>(index);
    eng::Object& keep = eng::Object::Create("Keep", &root);
    // Half the height up, so the keep stands on y = 0 of the castle's root.
    keep.GetTransform().SetLocalPosition({0.0f, 0.5f * CASTLE_HEIGHT, 0.0f});
    const glm::vec3 size(width, CASTLE_HEIGHT, 6.0f);
    keep.AddComponent<eng::BoxCollider>(size);
    keep.AddComponent<MeshLook>(eng::PrimitiveMesh::Box, size, eng::Material{{0.55f, 0.52f, 0.48f, 1.0f}});
    eng::Object& spawn = eng::Object::Create("KingSpawn", &root);
    spawn.GetTransform().SetLocalPosition({0.0f, CASTLE_HEIGHT, 0.0f});
    eng::Object& centre = eng::Object::Create("CentreOfCastle", &root);
    centre.GetTransform().SetLocalPosition({0.0f, 0.0f, 0.0f});
    Castle& castle = root.AddComponent<Castle>();
    castle.m_castleKing = eng::Template::FromPath(KING_TEMPLATE);
    castle.m_kingSpawnTransform = &spawn;
    castle.m_centerOfCastle = &centre;
    // The timeline sits on this castle's root, but its shots use the camera controller's rig, so
    // BuildCameraRig has to run before a castle is built.
    castle.m_playableDirector = &BuildCastleEndTimeline(root);
    return root;
}

} // namespace

void RegisterLevelScenes() {
    RegisterKingTemplate();
    // Without a current engine, the king and castle templates are still registered and only the
    // scenes are left out.
    eng::Engine* engine = eng::Engine::Current();
    for (const Theme& theme : THEMES) {
        // Castle names count from 0, unlike the battle chunks:
        // "Prefabs/Themes/grass/Castle/Castle_0" is the first. The index is captured by value
        // because the loop variable is gone when the builder runs.
        for (int i = 0; i < theme.castles; ++i)
            eng::Templates::Register("Prefabs/Themes/" + std::string(theme.id) + "/Castle/Castle_" +
                                         std::to_string(i),
                                     [&theme, i]() -> eng::Object& { return BuildCastle(theme, i); });
        if (!engine) continue;
        auto& scenes = engine->Service<eng::SceneManager>();
        scenes.RegisterScene(SceneName(theme, "Background"), [&theme] { BuildBackground(theme); });
        scenes.RegisterScene(SceneName(theme, "StartChunk"),
                             [&theme] { BuildPlainChunk(theme, "StartChunk", false); });
        scenes.RegisterScene(SceneName(theme, "EndChunk"),
                             [&theme] { BuildPlainChunk(theme, "EndChunk", true); });
        for (int i = 1; i <= BATTLE_CHUNKS_PER_THEME; ++i)
            scenes.RegisterScene(SceneName(theme, "BattleChunk", i),
                                 [&theme, i] { BuildThemedBattleChunk(theme, i); });
    }
}

// Returns names only, in table order, and builds nothing; the scenes must be registered before
// they can be loaded by these names.
std::vector<LevelThemeContainer> LevelThemes() {
    std::vector<LevelThemeContainer> themes;
    for (const Theme& theme : THEMES) {
        LevelThemeContainer entry;
        entry.chunkThemeID = theme.id;
        entry.levelTheme.backgroundString = SceneName(theme, "Background");
        entry.levelTheme.startChunkStrings = {SceneName(theme, "StartChunk")};
        entry.levelTheme.endChunkStrings = {SceneName(theme, "EndChunk")};
        for (int i = 1; i <= BATTLE_CHUNKS_PER_THEME; ++i)
            entry.levelTheme.battleChunkStrings.push_back(SceneName(theme, "BattleChunk", i));
        themes.push_back(std::move(entry));
    }
    return themes;
}

// Compares the text, not the pointers, so themeId must be a valid string and not null. An unknown
// id gives 0; otherwise valid castle indices lie below the result.
int CastleCount(const char* themeId) {
    for (const Theme& theme : THEMES)
        if (std::string_view(theme.id) == themeId) return theme.castles;
    return 0;
}

} // namespace content
