// The audio mixer: ordered groups under optional parents, group volumes, and snapshots (named sets of
// group volumes) with timed transitions. Main thread. Needs eng_core (Time).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Mixer;

// A group of one mixer, as a value. Empty by default; keeps its mixer alive.
class MixerGroup {
public:
    MixerGroup() = default;

    [[nodiscard]] explicit operator bool() const noexcept { return m_mixer != nullptr; }
    [[nodiscard]] const std::shared_ptr<Mixer>& GetMixer() const noexcept { return m_mixer; }
    [[nodiscard]] int Index() const noexcept { return m_index; }
    // Empty for an empty handle.
    [[nodiscard]] const std::string& Name() const;
    // Names from the root group down, joined by '/' ("Master/Music").
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] MixerGroup Parent() const;
    // Its own volume now (1 for an empty handle).
    [[nodiscard]] float Volume() const;
    // Its volume times its ancestors' volumes: what a source routed here is scaled by.
    [[nodiscard]] float EffectiveVolume() const;
    // Sets it at once, ending any transition of this group.
    void SetVolume(float volume) const;

    friend bool operator==(const MixerGroup&, const MixerGroup&) = default;

private:
    friend class Mixer;
    MixerGroup(std::shared_ptr<Mixer> mixer, int index) : m_mixer(std::move(mixer)), m_index(index) {}
    std::shared_ptr<Mixer> m_mixer;
    int m_index = -1;
};

class MixerSnapshot {
public:
    MixerSnapshot() = default;

    [[nodiscard]] explicit operator bool() const noexcept { return m_mixer != nullptr; }
    [[nodiscard]] const std::shared_ptr<Mixer>& GetMixer() const noexcept { return m_mixer; }
    [[nodiscard]] const std::string& Name() const;
    // The mixer moves to this snapshot over `seconds` (0 or less: at once).
    void TransitionTo(double seconds) const;

    friend bool operator==(const MixerSnapshot&, const MixerSnapshot&) = default;

private:
    friend class Mixer;
    MixerSnapshot(std::shared_ptr<Mixer> mixer, int index) : m_mixer(std::move(mixer)), m_index(index) {}
    std::shared_ptr<Mixer> m_mixer;
    int m_index = -1;
};

struct SnapshotVolume {
    std::string group;
    float volume = 1.0f;
};

// Volumes are linear gains in [0, 1]; a group is scaled by its ancestors (a master scales the rest).
// Transitions are linear on unscaled frame time and evaluated when read, so they need no per-frame work.
class Mixer : public std::enable_shared_from_this<Mixer> {
    struct Token {};

public:
    [[nodiscard]] static std::shared_ptr<Mixer> Create(std::string name);
    Mixer(Token, std::string name);

    [[nodiscard]] const std::string& Name() const noexcept { return m_name; }

    // Appends a group (volume 1). A parent of another mixer is ignored (the group becomes a root).
    MixerGroup AddGroup(std::string name, const MixerGroup& parent = {});
    // Every group in the order they were added.
    [[nodiscard]] std::vector<MixerGroup> Groups();
    // "" gives every group; otherwise the groups whose name equals the text or whose path starts with it.
    [[nodiscard]] std::vector<MixerGroup> GroupsMatching(std::string_view subPath);
    // The first group with that name, or an empty handle.
    [[nodiscard]] MixerGroup FindGroup(std::string_view name);

    // A snapshot sets the listed groups; groups it does not list keep their volume in a transition.
    // Unknown group names are logged and ignored.
    MixerSnapshot AddSnapshot(std::string name, const std::vector<SnapshotVolume>& volumes);
    [[nodiscard]] MixerSnapshot FindSnapshot(std::string_view name);
    // A snapshot of another mixer is ignored. Starts from the volumes as they are now (mid-transition too).
    void TransitionTo(const MixerSnapshot& snapshot, double seconds);
    // The snapshot last transitioned to (empty before any).
    [[nodiscard]] MixerSnapshot CurrentSnapshot();
    [[nodiscard]] bool InTransition() const;

    [[nodiscard]] float GroupVolume(int index) const;
    [[nodiscard]] float EffectiveVolume(int index) const;
    void SetGroupVolume(int index, float volume);

private:
    friend class MixerGroup;
    friend class MixerSnapshot;

    struct Group {
        std::string name;
        int parent = -1;
        // Linear ramp from `from` at `start` to `to` at `start + duration` (unscaled seconds).
        float from = 1.0f;
        float to = 1.0f;
        double start = 0.0;
        double duration = 0.0;
    };
    struct Snapshot {
        std::string name;
        std::vector<std::pair<int, float>> volumes;
    };

    [[nodiscard]] float ValueAt(const Group& group, double now) const;
    [[nodiscard]] std::string PathOf(int index) const;

    std::string m_name;
    std::vector<Group> m_groups;
    std::vector<Snapshot> m_snapshots;
    int m_current = -1;
};

} // namespace eng
