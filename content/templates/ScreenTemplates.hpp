// The game's screen templates under "Prefabs/Screens/": the start, game, level-complete, game-over and
// level-select screens, laid out by anchors so they read at a window's landscape size and at a phone's
// portrait size; every text comes from the localisation keys.
#pragma once

namespace content {

void RegisterScreenTemplates();

} // namespace content
