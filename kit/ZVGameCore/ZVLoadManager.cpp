/*
 * Keeps a list of holders and closes the loading screen when an unregister call finds the list
 * empty. The gate works without a screen too: holders are still tracked and the closed event is
 * still raised.
 */
#include "kit/ZVGameCore/ZVLoadManager.hpp"

#include "engine/core/Object.hpp"
#include "kit/ZVGameCore/GameCoreInterface.hpp"
#include "kit/ZVGameCore/ZVLoadEvents.hpp"
#include "kit/ZVGameCore/ZVLoadGameSettings.hpp"

#include <algorithm>

namespace ZVGameCore {

void ZVLoadManager::Initialise(GameCoreInterface* gameCore, eng::Object* canvasObject) {
    if (!gameCore || !canvasObject || !gameCore->GetLoadingScreenPrefab()) return;
    eng::Object* loadScreen = gameCore->GetLoadingScreenPrefab().Instantiate(canvasObject);
    if (!loadScreen) return;
    // This component joins the list only at its own first frame, not here.
    loadScreen->AddComponent<ZVLoadGameSettings>();
    loadScreen->SetPersistent(true);
    m_loadScreen = loadScreen;
}

void ZVLoadManager::AddObject(eng::Component* object) {
    if (!object || IsRegistered(object)) return;
    m_objectsRegistered.emplace_back(object);
}

void ZVLoadManager::UnregisterObject(eng::Component* object) {
    if (object) {
        const eng::Handle<eng::Component> handle(object);
        const auto it = std::find(m_objectsRegistered.begin(), m_objectsRegistered.end(), handle);
        if (it != m_objectsRegistered.end()) m_objectsRegistered.erase(it);
    }
    // Checked even for a null or unknown object, so such a call also closes the gate when nobody
    // holds it. With A and B registered, removing A changes nothing and removing B closes.
    CheckIfAllObjectsDone();
}

void ZVLoadManager::CheckIfAllObjectsDone() {
    if (!m_objectsRegistered.empty()) return;
    // The handle gives null if the screen was destroyed elsewhere.
    if (eng::Object* loadScreen = m_loadScreen.Get()) eng::Destroy(loadScreen);
    m_loadScreen.Reset();
    ZVLoadEvents::SendLoadScreenClosedEvent();
}

bool ZVLoadManager::IsRegistered(const eng::Component* object) const {
    if (!object) return false;
    return std::any_of(
        m_objectsRegistered.begin(), m_objectsRegistered.end(),
        [id = object->HandleId()](const eng::Handle<eng::Component>& handle) { return handle.Id() == id; });
}

} // namespace ZVGameCore
