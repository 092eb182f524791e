// Engine-object singleton base: the first component of type T becomes the one instance, persists across
// scene loads and is initialised once per process; a later duplicate removes its own component. Needs
// eng_core and eng_events. Main thread only.
//
//   class ScoreBoard final : public ZVCore::MonoSingleton<ScoreBoard> {
//   protected:
//       void Init() override { ... }
//   };
//   ScoreBoard::Instance()->Add(1);
#pragma once

#include "engine/core/Engine.hpp"
#include "engine/core/Handle.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Object.hpp"
#include "engine/events/StaticRegistry.hpp"
#include "kit/ZVCore/Base/BaseBehaviour.hpp"
#include "kit/ZVCore/Base/TypeName.hpp"

#include <exception>
#include <string>

namespace ZVCore {

struct ApplicationQuitting {
    bool quitting = false;
};

template <class T> class MonoSingleton : public BaseBehaviour {
public:
    // The one T: the existing one, else the first T in the loaded scenes, else a new object named after
    // T's full type name. Once the app started quitting nothing is found or created any more (null when
    // there never was one). Null without an engine.
    [[nodiscard]] static T* Instance();
    // The instance if there is one, never finding or creating one.
    [[nodiscard]] static T* ExistingInstance() noexcept { return s_instance.Get(); }
    [[nodiscard]] static bool Exist() noexcept { return s_instance.Get() != nullptr; }

    // Set once Instance() had to create the singleton's own object.
    static inline bool isTemporaryInstance = false;

    // Not consulted: the instance always persists.
    [[nodiscard]] virtual bool PerisistBetweenScenes() { return false; }

    ~MonoSingleton() override;

protected:
    // The derived class's one-time initialisation: runs once per T and process, for the first instance.
    virtual void Init() = 0;

    // Creation: claims the instance, or removes this duplicate component (its object stays).
    void OnCreate() final;
    // Freezes Instance().
    void OnQuit() final;

private:
    static void EnsureStatics();
    static void ResetStatics();
    static void InitialiseOnce(T& instance);

    static inline eng::Handle<T> s_instance;
    static inline bool s_isInitialized = false;
    static inline ApplicationQuitting s_isQuitting;
};

// ---- template definitions ----

template <class T> T* MonoSingleton<T>::Instance() {
    EnsureStatics();
    if (!s_instance.Get() && !s_isQuitting.quitting && eng::Engine::Current() != nullptr) {
        if (T* found = eng::Object::FindFirstOfType<T>()) {
            s_instance = found;
        } else {
            isTemporaryInstance = true;
            T& created = eng::Object::Create(TypeName<T>()).template AddComponent<T>();
            // Its creation callback has claimed it, unless creation is batched for later.
            if (!s_instance.Get()) s_instance = &created;
        }
        if (!s_isInitialized) InitialiseOnce(*s_instance.Get());
    }
    return s_instance.Get();
}

template <class T> MonoSingleton<T>::~MonoSingleton() {
    // The handle already reads empty; forget it so a later engine's objects cannot alias it.
    if (s_instance.Id() == HandleId()) s_instance.Reset();
}

template <class T> void MonoSingleton<T>::OnCreate() {
    EnsureStatics();
    T* self = static_cast<T*>(this);
    if (!s_instance.Get()) {
        s_instance = self;
    } else if (s_instance.Get() != self) {
        eng::Destroy(this);
        return;
    }
    if (!s_isInitialized) InitialiseOnce(*self);
}

template <class T> void MonoSingleton<T>::OnQuit() {
    s_isQuitting.quitting = true;
}

template <class T> void MonoSingleton<T>::InitialiseOnce(T& instance) {
    instance.Owner().SetPersistent(true);
    s_isInitialized = true;
    try {
        static_cast<MonoSingleton&>(instance).Init();
    } catch (const std::exception& error) {
        eng::Log(eng::LogLevel::Error, "MonoSingleton", TypeName<T>() + " Init threw: " + error.what());
    } catch (...) {
        eng::Log(eng::LogLevel::Error, "MonoSingleton", TypeName<T>() + " Init threw");
    }
}

template <class T> void MonoSingleton<T>::EnsureStatics() {
    [[maybe_unused]] static const eng::ResetHookId hook =
        eng::StaticRegistry::Register("MonoSingleton<" + TypeName<T>() + ">", &MonoSingleton::ResetStatics);
}

template <class T> void MonoSingleton<T>::ResetStatics() {
    s_instance.Reset();
    s_isInitialized = false;
    s_isQuitting = ApplicationQuitting{};
    isTemporaryInstance = false;
}

} // namespace ZVCore
