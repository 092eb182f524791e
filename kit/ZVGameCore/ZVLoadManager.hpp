// The loading gate: a loading screen under the core canvas that stays up while any registered object
// holds it. Needs eng_core and eng_scenes.
#pragma once

#include "engine/core/Handle.hpp"

#include <vector>

namespace eng {
class Component;
class Object;
} // namespace eng

namespace ZVGameCore {

class GameCoreInterface;

class ZVLoadManager {
public:
    // With the interface, its loading-screen template and the canvas object all present: builds the
    // loading screen under the canvas object, gives it the settings wait and keeps it across scene
    // loads. Otherwise there is no loading screen (and no settings wait).
    void Initialise(GameCoreInterface* gameCore, eng::Object* canvasObject);

    // Registers an object that holds the loading screen up (once).
    void AddObject(eng::Component* object);
    // Removes the object when registered; when none is left, closes the loading screen.
    void UnregisterObject(eng::Component* object);
    // With nothing registered: destroys the loading screen when it still exists and raises
    // ZVLoadEvents.LoadScreenClosedEvent (again at every such call).
    void CheckIfAllObjectsDone();

    [[nodiscard]] bool IsRegistered(const eng::Component* object) const;

private:
    // Identities only: a registered object that is destroyed without unregistering still holds the gate.
    std::vector<eng::Handle<eng::Component>> m_objectsRegistered;
    eng::Handle<eng::Object> m_loadScreen;
};

} // namespace ZVGameCore
