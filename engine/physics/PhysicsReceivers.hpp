// Interfaces a component implements to hear about trigger overlaps and new contacts on its object.
// Calls come from the physics step (inside the fixed step), after the world has moved, to active and
// enabled receivers, and only between colliders that are still switched on: a collider turned off by an
// earlier callback of the same step causes no further calls (and no exit later).
#pragma once

namespace eng {

class Collider;
struct ContactEvent;

// On the object of a trigger collider, of a collider touching one, or of the body they belong to.
class TriggerReceiver {
public:
    virtual ~TriggerReceiver() = default;
    virtual void OnTriggerEnter(Collider& other) = 0;
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

// On the object of a body (or static collider) that starts touching another collider.
class CollisionReceiver {
public:
    virtual ~CollisionReceiver() = default;
    virtual void OnCollisionEnter(const ContactEvent& contact) = 0;
};

} // namespace eng
