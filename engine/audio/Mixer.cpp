/*
 * Keeps a tree of volume groups in a flat list and computes their volumes on demand from stored
 * ramps. Group and snapshot handles hold a shared pointer to the mixer plus an index, and forward
 * their calls to it. Groups and snapshots are only ever appended, which keeps those indices valid.
 * A transition rewrites the ramp of each group its snapshot lists, and later reads work out the
 * value from the current time.
 */
#include "engine/audio/Mixer.hpp"

#include "engine/core/Log.hpp"
#include "engine/time/Time.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace eng {
namespace {

// Name() returns a reference, so empty handles need a string that outlives the call.
const std::string EMPTY;

// NaN and infinities become 0, so a bad value mutes the group instead of spreading through the
// products.
float ClampVolume(float volume) {
    return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

double Now() {
    return Time::UnscaledTime();
}

} // namespace

// ---- MixerGroup ----

const std::string& MixerGroup::Name() const {
    return m_mixer ? m_mixer->m_groups[std::size_t(m_index)].name : EMPTY;
}

std::string MixerGroup::Path() const {
    return m_mixer ? m_mixer->PathOf(m_index) : std::string();
}

MixerGroup MixerGroup::Parent() const {
    if (!m_mixer) return {};
    const int parent = m_mixer->m_groups[std::size_t(m_index)].parent;
    return parent < 0 ? MixerGroup() : MixerGroup(m_mixer, parent);
}

float MixerGroup::Volume() const {
    return m_mixer ? m_mixer->GroupVolume(m_index) : 1.0f;
}

float MixerGroup::EffectiveVolume() const {
    return m_mixer ? m_mixer->EffectiveVolume(m_index) : 1.0f;
}

// Const because the handle itself does not change, only the mixer it points to.
void MixerGroup::SetVolume(float volume) const {
    if (m_mixer) m_mixer->SetGroupVolume(m_index, volume);
}

// ---- MixerSnapshot ----

const std::string& MixerSnapshot::Name() const {
    return m_mixer ? m_mixer->m_snapshots[std::size_t(m_index)].name : EMPTY;
}

void MixerSnapshot::TransitionTo(double seconds) const {
    if (m_mixer) m_mixer->TransitionTo(*this, seconds);
}

// ---- Mixer ----

std::shared_ptr<Mixer> Mixer::Create(std::string name) {
    return std::make_shared<Mixer>(Token{}, std::move(name));
}

Mixer::Mixer(Token, std::string name) : m_name(std::move(name)) {}

MixerGroup Mixer::AddGroup(std::string name, const MixerGroup& parent) {
    Group group;
    group.name = std::move(name);
    // The parent already exists in this mixer, so its index is lower than the new group's. The
    // walks up the tree rely on that order to end.
    if (parent && parent.GetMixer().get() == this) group.parent = parent.Index();
    m_groups.push_back(std::move(group));
    return MixerGroup(shared_from_this(), int(m_groups.size()) - 1);
}

std::vector<MixerGroup> Mixer::Groups() {
    return GroupsMatching({});
}

std::vector<MixerGroup> Mixer::GroupsMatching(std::string_view subPath) {
    std::vector<MixerGroup> out;
    for (int i = 0; i < int(m_groups.size()); ++i) {
        // This is a plain text prefix, not a match on whole path parts: "Master/Mu" finds
        // "Master/Music" and everything below it.
        if (subPath.empty() || m_groups[std::size_t(i)].name == subPath || PathOf(i).starts_with(subPath))
            out.push_back(MixerGroup(shared_from_this(), i));
    }
    return out;
}

MixerGroup Mixer::FindGroup(std::string_view name) {
    for (int i = 0; i < int(m_groups.size()); ++i) {
        if (m_groups[std::size_t(i)].name == name) return MixerGroup(shared_from_this(), i);
    }
    return {};
}

MixerSnapshot Mixer::AddSnapshot(std::string name, const std::vector<SnapshotVolume>& volumes) {
    Snapshot snapshot;
    snapshot.name = std::move(name);
    for (const SnapshotVolume& entry : volumes) {
        // Names are resolved to indices now, so a group must be added before the snapshot that
        // lists it. With duplicate names, the first group gets the volume.
        const MixerGroup group = FindGroup(entry.group);
        if (!group) {
            Log(LogLevel::Warning, "audio",
                "snapshot " + snapshot.name + " names an unknown group " + entry.group);
            continue;
        }
        snapshot.volumes.emplace_back(group.Index(), ClampVolume(entry.volume));
    }
    m_snapshots.push_back(std::move(snapshot));
    return MixerSnapshot(shared_from_this(), int(m_snapshots.size()) - 1);
}

MixerSnapshot Mixer::FindSnapshot(std::string_view name) {
    for (int i = 0; i < int(m_snapshots.size()); ++i) {
        if (m_snapshots[std::size_t(i)].name == name) return MixerSnapshot(shared_from_this(), i);
    }
    return {};
}

void Mixer::TransitionTo(const MixerSnapshot& snapshot, double seconds) {
    if (!snapshot || snapshot.GetMixer().get() != this) return;
    const double now = Now();
    const double duration = std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0;
    for (const auto& [index, volume] : m_snapshots[std::size_t(snapshot.m_index)].volumes) {
        Group& group = m_groups[std::size_t(index)];
        // Must run before the other fields change, because ValueAt reads the old ramp.
        // Interrupting a fade from 1 to 0 at its midpoint starts the new one at 0.5, with no jump.
        group.from = ValueAt(group, now);
        group.to = volume;
        group.start = now;
        // A duration of 0 makes ValueAt return the target straight away.
        group.duration = duration;
    }
    // Set when the transition begins, not when it ends; a later SetGroupVolume leaves it as it is.
    m_current = snapshot.m_index;
}

MixerSnapshot Mixer::CurrentSnapshot() {
    return m_current < 0 ? MixerSnapshot() : MixerSnapshot(shared_from_this(), m_current);
}

bool Mixer::InTransition() const {
    const double now = Now();
    return std::any_of(m_groups.begin(), m_groups.end(), [now](const Group& group) {
        // A ramp between equal volumes does not count, since nothing audible is changing.
        return group.duration > 0.0 && now < group.start + group.duration && group.from != group.to;
    });
}

float Mixer::GroupVolume(int index) const {
    // An index out of range reads as 1, the neutral gain, matching an empty handle.
    if (index < 0 || index >= int(m_groups.size())) return 1.0f;
    return ValueAt(m_groups[std::size_t(index)], Now());
}

// Multiplies from the group up to its root: a group at 0.4 under a master at 0.5 gives 0.2.
float Mixer::EffectiveVolume(int index) const {
    float volume = 1.0f;
    // Parents always come before their children, so this walk ends.
    for (int at = index; at >= 0 && at < int(m_groups.size()); at = m_groups[std::size_t(at)].parent)
        volume *= GroupVolume(at);
    return volume;
}

void Mixer::SetGroupVolume(int index, float volume) {
    if (index < 0 || index >= int(m_groups.size())) return;
    Group& group = m_groups[std::size_t(index)];
    // Both ends are set so that no trace of the old ramp remains for a later read or transition.
    group.from = group.to = ClampVolume(volume);
    group.duration = 0.0;
}

// The first test also keeps a zero duration out of the division below. A ramp from 0.2 to 1 that
// starts at 10 and lasts 4 reads 0.4 at time 11, a quarter of the way.
float Mixer::ValueAt(const Group& group, double now) const {
    if (group.duration <= 0.0 || now >= group.start + group.duration) return group.to;
    const double progress = std::clamp((now - group.start) / group.duration, 0.0, 1.0);
    return static_cast<float>(group.from + (double(group.to) - group.from) * progress);
}

// Does no range check, so callers must pass a valid index. Each ancestor's name is put in front
// while walking up to the root.
std::string Mixer::PathOf(int index) const {
    std::string path = m_groups[std::size_t(index)].name;
    for (int at = m_groups[std::size_t(index)].parent; at >= 0; at = m_groups[std::size_t(at)].parent)
        path = m_groups[std::size_t(at)].name + "/" + path;
    return path;
}

} // namespace eng
