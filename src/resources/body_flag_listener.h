#pragma once
// What a body's flag change asks of the physics world, which lives in the
// scene library above: the rigid body made for `body`, when there is one,
// takes its collision layer from the body's new flags. The program's wiring
// sets the physics bridge here; the default does nothing.

class Body;
template <class Interface>
class Seam;

class BodyFlagListener {
public:
    virtual ~BodyFlagListener() = default;
    virtual void collision_flags_changed(Body& body) {}
};

Seam<BodyFlagListener>& body_flag_listener_seam();
BodyFlagListener& body_flag_listener();
void set_body_flag_listener(BodyFlagListener* listener);  // null restores the default
