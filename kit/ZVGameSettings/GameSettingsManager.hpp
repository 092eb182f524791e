// Owner of the current remote settings document, starting from the app's default document. Standard
// library only for now.
#pragma once

#include <memory>

namespace ZVGameSettings {

namespace GameSettings {
class GameSettings;
}

// Least form: filled in with remote settings.
class GameSettingsManager {
public:
    // Supplies the app's default document (or null).
    class IDelegate {
    public:
        virtual ~IDelegate() = default;
        [[nodiscard]] virtual std::shared_ptr<GameSettings::GameSettings> GetGameSettings() = 0;
    };

    GameSettingsManager();
    ~GameSettingsManager();

    // Takes the delegate's default document, or a new one without it; nothing is requested yet.
    void Initialise(IDelegate* del);
    // The current document; never null after Initialise.
    [[nodiscard]] std::shared_ptr<GameSettings::GameSettings> GetGameSettings() const {
        return m_gameSettings;
    }
    [[nodiscard]] bool HasSettings() const noexcept { return false; }
    void DoOnApplicationPause(bool /*isPaused*/) {}

private:
    std::shared_ptr<GameSettings::GameSettings> m_gameSettings;
};

} // namespace ZVGameSettings
