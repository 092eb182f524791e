// A picture of a running battle, drawn by the game's own world drawing (soldiers in their team's colour,
// the fallen darker, the ground, blob shadows), seen from above and behind the friendly army looking at
// the clash. Renders through the offscreen renderer (no display needed) and writes a PNG. Needs eng_render
// and a live battle.
#pragma once

#include "game/Misc/WorldPainter.hpp"

#include <optional>
#include <string>

namespace bench {

class GameRun;

// A camera of the game's own to draw from instead of the snapshot's view over the clash.
using PictureCamera = WorldView;

struct PictureOptions {
    int width = 1280;
    int height = 720;
    std::optional<PictureCamera> camera;
};

// Runs `run` (already started) until the armies meet and fight a little, at most `maxSeconds` of
// simulated time, in 1/60 s frames. Returns whether they met.
bool RunToMidBattle(GameRun& run, double maxSeconds = 40.0);

// Draws the battle as it stands and writes it to `path`. Empty on success, else what went wrong.
[[nodiscard]] std::string WriteBattlePicture(GameRun& run, const std::string& path,
                                             const PictureOptions& options = {});
// The same for whatever scene the current engine holds (a whole level of the game, say).
[[nodiscard]] std::string WriteScenePicture(const std::string& path, const PictureOptions& options = {});

} // namespace bench
