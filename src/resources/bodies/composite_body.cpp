/*
 * Treats a list of owned bodies as one body: placing, scaling, flags and ownership go to the
 * parts, and the composite's box is the union of theirs. Parts must therefore be updated before
 * the composite's bounds, which are gathered from the boxes the parts have stored. Files hold the
 * parts as a count followed by a kind name and a record for each, and that name picks the class to
 * create on reading.
 */
#include "resources/bodies/body.h"
#include "resources/bodies/body_geometry.h"
#include "resources/files/resource_file_reader.h"
#include "resources/files/resource_file_writer.h"

namespace zyn::resources {

namespace {

constexpr size_t kBodyPartBytes = 4;  // the shortest part: an empty kind name

// Factors this close to 1 leave a composite's parts as they are.
constexpr float kUnitScaleLow = 0.999999f;
constexpr float kUnitScaleHigh = 1.000001f;

// Both limits are included, so 1.0000005 counts as 1 while 1.00001 does not.
bool is_unit(float factor) { return factor >= kUnitScaleLow && factor <= kUnitScaleHigh; }

// The kind name a part is written under; null for a kind a composite cannot hold.
const char* part_kind_name(BodyType type)
{
    switch (type) {
    case BodyType::sphere:
        return "sphere";
    case BodyType::capsule:
        return "capsule";
    case BodyType::face:
        return "face";
    case BodyType::manifold:
        return "manifold";
    case BodyType::composite:
        break;
    }
    return nullptr;
}

}  // namespace

void CompositeBody::read(ResourceFileReader& reader)
{
    int32_t count = 0;
    if (!reader.count(count, kBodyPartBytes))
        return;
    for (int32_t i = 0; i < count && reader.ok(); ++i) {
        core::EngineString kind;
        reader.string(kind);
        std::unique_ptr<Body> part = make_body_part(kind);
        if (!part) {
            // A failed read of the name can also end up here; the check keeps that earlier error
            // from being replaced by this one.
            if (reader.ok())
                reader.fail(core::EngineString::format("unrecognized body  %s \n", kind.c_str()));
            return;
        }
        part->read(reader);
        add_part(std::move(part));
    }
    update_bounds();
}

void CompositeBody::write(ResourceFileWriter& writer)
{
    writer.i32(static_cast<int32_t>(parts.size()));
    for (const std::unique_ptr<Body>& part : parts) {
        const char* kind = part_kind_name(part->type());
        // A composite nested in a composite has no kind name, so writing stops with an error after
        // the count and any earlier parts have gone out.
        if (kind == nullptr) {
            writer.fail(core::EngineString::format("unrecognized body  %s \n", part->kind_name()));
            return;
        }
        writer.string(kind);
        part->write(writer);
    }
}

// Takes ownership and sets the back pointer by which collision tests skip a composite against its
// own part. The bounds are not refreshed here; the caller does that once after the last part.
void CompositeBody::add_part(std::unique_ptr<Body> part)
{
    part->parent = this;
    parts.push_back(std::move(part));
}

// A deep copy: each part is cloned and gets the copy as its parent. The owner is not carried over,
// and the flags are assigned directly, without notifying.
std::unique_ptr<Body> CompositeBody::clone() const
{
    auto copy = std::make_unique<CompositeBody>();
    copy->user_value = user_value;
    copy->index = index;
    copy->flags = flags;
    copy->parts.reserve(parts.size());
    for (const std::unique_ptr<Body>& part : parts)
        copy->add_part(part->clone());
    copy->update_bounds();
    return copy;
}

void CompositeBody::scale(const core::Vec3& factors)
{
    // One factor outside the limits is enough to scale every part by all three.
    if (!is_unit(factors.x) || !is_unit(factors.y) || !is_unit(factors.z)) {
        for (const std::unique_ptr<Body>& part : parts)
            part->scale(factors);
    }
    update_bounds();
}

// All parts take the same frame, so their local points share the composite's own space.
void CompositeBody::set_frame(const core::Position& frame)
{
    for (const std::unique_ptr<Body>& part : parts)
        part->set_frame(frame);
    update_bounds();
}

void CompositeBody::set_owner(intptr_t new_owner)
{
    for (const std::unique_ptr<Body>& part : parts)
        part->set_owner(new_owner);
    owner = new_owner;
}

core::Vec4 CompositeBody::compute_min() const
{
    // Without parts the result stays at the highest corner, and compute_max at the lowest, which
    // leaves an inverted box that any real box replaces when merged.
    core::Vec4 result = kHighestCorner;
    for (const std::unique_ptr<Body>& part : parts)
        result = min_of(result, part->min);
    return result;
}

core::Vec4 CompositeBody::compute_max() const
{
    core::Vec4 result = kLowestCorner;
    for (const std::unique_ptr<Body>& part : parts)
        result = max_of(result, part->max);
    return result;
}

void CompositeBody::set_flags(uint32_t new_flags, bool notify)
{
    // Parts change silently and only the composite passes the caller's notify on: with three parts
    // and notify set, one call asks for notification instead of four. The same holds for adding
    // and removing flags.
    for (const std::unique_ptr<Body>& part : parts)
        part->set_flags(new_flags, false);
    Body::set_flags(new_flags, notify);
}

void CompositeBody::add_flags(uint32_t added, bool notify)
{
    for (const std::unique_ptr<Body>& part : parts)
        part->add_flags(added, false);
    Body::add_flags(added, notify);
}

void CompositeBody::remove_flags(uint32_t removed, bool notify)
{
    for (const std::unique_ptr<Body>& part : parts)
        part->remove_flags(removed, false);
    Body::remove_flags(removed, notify);
}

// Shapes are appended flat and do not match part numbers: a capsule and a four-point face give
// three shapes, since the face adds two triangles.
void CompositeBody::create_physics_shapes(platform::PhysicsKit& kit, PhysicsShapeList& shapes) const
{
    for (const std::unique_ptr<Body>& part : parts)
        part->create_physics_shapes(kit, shapes);
}

const sound::OcclusionBody* CompositeBody::get_child(int32_t index) const
{
    // The composite keeps ownership of the returned part; an index out of range gives null.
    return index >= 0 && index < get_child_count() ? parts[static_cast<size_t>(index)].get() : nullptr;
}

}  // namespace zyn::resources
