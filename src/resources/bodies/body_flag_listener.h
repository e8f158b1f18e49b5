#pragma once
// What a body's flag change asks of the physics world, which lives in the
// scene library above: the rigid body made for `body`, when there is one,
// takes its collision layer from the body's new flags. The program's wiring
// sets the physics bridge here; the default does nothing.

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::resources {

class Body;

class BodyFlagListener {
public:
    virtual ~BodyFlagListener() = default;
    virtual void collision_flags_changed(Body& body) {}
};

core::Seam<BodyFlagListener>& body_flag_listener_seam();
BodyFlagListener& body_flag_listener();
void set_body_flag_listener(BodyFlagListener* listener);  // null restores the default

}  // namespace zyn::resources
