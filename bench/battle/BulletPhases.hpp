// Where a world's step goes inside Bullet: the time of each of Bullet's own profile zones (the phases of
// its step: collision detection, island building, solving, integration), taken on the thread that turned
// the recording on. Zones that other threads enter are not counted.
#pragma once

#include <string>
#include <vector>

namespace bench {

class BulletPhases {
public:
    struct Phase {
        std::string name;
        double seconds = 0.0; // inclusive of the zones inside it
        long calls = 0;
    };

    // One recording at a time: a second Start takes over from the first.
    void Start();
    void Stop();
    [[nodiscard]] const std::vector<Phase>& Phases() const noexcept { return m_phases; }
    // The phases as a table, the dearest first, with their time per step over `steps`.
    void Print(const char* title, long steps) const;

private:
    friend struct PhaseHooks;
    std::vector<Phase> m_phases;
};

} // namespace bench
