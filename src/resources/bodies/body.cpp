/*
 * Passes changes of collision-layer flags to a replaceable listener, and reads and writes named
 * body records. The flag methods store the new value first and then go through
 * notify_flags_changed, so the listener sees the body already updated. A default listener serves
 * until set_body_flag_listener installs another. Reading a record picks the class from its kind
 * string and leaves the rest to the new body; writing keeps the same order.
 */
#include "resources/bodies/body.h"

#include "core/seam.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

core::Seam<BodyFlagListener>& body_flag_listener_seam()
{
    // Declared before the seam, which is constructed with it.
    static BodyFlagListener no_physics;
    static core::Seam<BodyFlagListener> seam("resources: body flag listener", no_physics);
    return seam;
}

namespace {

// Made now, so all_seams() lists it before a body changes its flags.
[[maybe_unused]] core::Seam<BodyFlagListener>& g_flag_seam_made = body_flag_listener_seam();

}  // namespace

BodyFlagListener& body_flag_listener() { return body_flag_listener_seam().get(); }
void set_body_flag_listener(BodyFlagListener* listener) { body_flag_listener_seam().set(listener); }

void Body::notify_flags_changed(uint32_t changed, bool notify)
{
    if (notify && (changed & kCollisionLayerFlags) != 0)
        body_flag_listener().collision_flags_changed(*this);
}

void Body::set_flags(uint32_t new_flags, bool notify)
{
    flags = new_flags;
    notify_flags_changed(new_flags, notify);
}

void Body::add_flags(uint32_t added, bool notify)
{
    flags |= added;
    notify_flags_changed(added, notify);
}

void Body::remove_flags(uint32_t removed, bool notify)
{
    flags &= ~removed;
    notify_flags_changed(removed, notify);
}

std::unique_ptr<Body> make_body_part(const core::EngineString& kind)
{
    if (kind.equals_cstr("sphere"))
        return std::make_unique<SphereBody>();
    if (kind.equals_cstr("capsule"))
        return std::make_unique<CapsuleBody>();
    if (kind.equals_cstr("face"))
        return std::make_unique<FaceBody>();
    if (kind.equals_cstr("manifold"))
        return std::make_unique<ManifoldBody>();
    return nullptr;
}

void BodyResource::read(ResourceFileReader& reader)
{
    reader.string(name);
    core::EngineString kind;
    reader.string(kind);
    // Stops before the kind is judged, so a failed read is not reported as an unrecognized part.
    if (!reader.ok())
        return;
    // Composites are made here because make_body_part returns null for them.
    body = kind.equals_cstr("composite") ? std::make_unique<CompositeBody>() : make_body_part(kind);
    if (!body) {
        reader.fail(core::EngineString::format("unrecognized body part %s \n", kind.c_str()));
        return;
    }
    body->read(reader);
}

void BodyResource::write(ResourceFileWriter& writer)
{
    writer.string(name);
    // A composite's kind_name is composite_body, which read would refuse, so the word it expects
    // is written instead.
    writer.string(body->type() == BodyType::composite ? "composite" : body->kind_name());
    body->write(writer);
}

}  // namespace zyn::resources
