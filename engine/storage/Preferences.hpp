// The process's key-value preferences store, shared by the kit and the game. Opened on first use in
// the persistent-data folder; an engine it is attached to commits it at every frame end.
#pragma once

#include "engine/storage/KeyValueStore.hpp"

namespace eng {

class Engine;

class Preferences {
public:
    // The store, opened (or created) on first use. An unusable file is moved aside and reported to the
    // log; the store then starts empty, or works in memory only when no file can be used at all.
    [[nodiscard]] static KeyValueStore& Store();
    // Commits the store at the end of every frame of `engine` (the EndOfFrame phase).
    static void AttachTo(Engine& engine);
    // Commits and forgets the store; the next Store() opens it again (tests, --data-dir changes).
    static void Reset();
};

} // namespace eng
