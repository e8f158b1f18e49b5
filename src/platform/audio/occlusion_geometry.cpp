/*
 * Keeps a store of placed polygon sets and answers how much of a sound is blocked on the straight
 * line between two points. Callers hold handles that find() resolves to slots, and the slot's
 * serial is raised on release. Each change of shape or placement goes through Slot::place(), which
 * rebuilds the world vertices, normals and bounding box from the settings as given.
 * occlusion_between() reads just those derived values, so a change to the settings without a
 * following place() would not be seen by queries.
 */
#include "platform/audio/occlusion_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/audio/audio_handles.h"

namespace zyn::platform {

using audio_handles::find_live_slot;
using audio_handles::make_handle;
using audio_handles::take_free_slot;

namespace {

AudioVector operator+(const AudioVector& a, const AudioVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
AudioVector operator-(const AudioVector& a, const AudioVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
AudioVector operator*(const AudioVector& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float dot(const AudioVector& a, const AudioVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
AudioVector cross(const AudioVector& a, const AudioVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A vector too short to divide by gives the fallback instead, so zero-length input never leads to
// a division by zero. A NaN length fails the comparison as well and ends in the fallback.
AudioVector normalized(const AudioVector& v, const AudioVector& fallback)
{
    const float length = std::sqrt(dot(v, v));
    return length > 1e-12f ? v * (1.0f / length) : fallback;
}
float component(const AudioVector& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }
float clamp_unit(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

// A polygon in world space, with what the crossing test needs.
struct WorldPolygon {
    // An index and not a pointer, because place() keeps growing the vertices vector while it
    // builds the polygons, and growth can move the storage.
    uint32_t first_vertex = 0;  // into WorldGeometry::vertices
    uint32_t vertex_count = 0;
    // Not unit length: its size is twice the polygon's area. The crossing test uses just signs and
    // a ratio of distances, where that factor cancels out.
    AudioVector normal;         // Newell's normal: tolerates slightly non-planar input
    float plane_offset = 0.0f;  // dot(normal, any vertex)
    int drop_axis = 2;          // the normal's largest axis, left out for the 2D inside test
    float direct = 0.0f;        // clamped to [0, 1]
    float reverb = 0.0f;
    bool double_sided = false;
};

// Crossing-number test of a point against the polygon projected along drop_axis.
bool contains(const WorldPolygon& polygon, const AudioVector* vertices, const AudioVector& point)
{
    // The two axes that remain are (y, z), (x, z) or (x, y) for a drop axis of 0, 1 or 2.
    // Projecting may mirror the polygon, which does not matter here because crossings are counted
    // without regard to winding.
    const int u_axis = polygon.drop_axis == 0 ? 1 : 0;
    const int v_axis = polygon.drop_axis == 2 ? 1 : 2;
    const float pu = component(point, u_axis);
    const float pv = component(point, v_axis);
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too. This
    // needs a vertex_count above 0, which add_polygon ensures by refusing fewer than 3.
    for (uint32_t i = 0, j = polygon.vertex_count - 1; i < polygon.vertex_count; j = i++) {
        const float ui = component(vertices[i], u_axis);
        const float vi = component(vertices[i], v_axis);
        const float uj = component(vertices[j], u_axis);
        const float vj = component(vertices[j], v_axis);
        // Counts edges that cross the point's v to the right of its u. For a square from 0 to 2
        // and the point (1, 1), the edge at u = 2 counts and the one at u = 0 does not, so one
        // flip leaves it inside. The uneven comparison counts a vertex shared by two edges
        // properly and rejects edges with vi == vj before the division.
        if ((vi > pv) != (vj > pv) && pu < (uj - ui) * (pv - vi) / (vj - vi) + ui)
            inside = !inside;
    }
    return inside;
}

}  // namespace

// geometry holds the settings as the caller gave them and is what live_geometries() hands out; the
// members below it are derived and can be rebuilt at any time.
struct OcclusionGeometry::Slot {
    bool used = false;
    // Outlives the geometry: create, release and clear carry it over when they reset the slot, so
    // a reused slot gets a new handle value.
    uint32_t serial = 1;
    MixerGeometry geometry;
    // World space, rebuilt by place() after every change.
    std::vector<AudioVector> vertices;
    std::vector<WorldPolygon> polygons;
    AudioVector box_min;
    AudioVector box_max;

    void place();
};

// Rebuilds everything instead of patching, so it may be called after any change and in any order
// of setters. The cost grows with all polygons of the geometry, also when one was added.
void OcclusionGeometry::Slot::place()
{
    const AudioVector forward = normalized(geometry.forward, {0.0f, 0.0f, 1.0f});
    // The part of up that lies along forward is removed, so the caller's vectors need not be
    // exactly perpendicular. With forward (0, 0, 1), an up of (0, 1, 1) becomes (0, 1, 0).
    const AudioVector up = normalized(geometry.up - forward * dot(geometry.up, forward), {0.0f, 1.0f, 0.0f});
    const AudioVector right = cross(up, forward);
    const AudioVector& scale = geometry.scale;
    vertices.clear();
    polygons.clear();
    for (const MixerPolygon& source : geometry.polygons) {
        WorldPolygon polygon;
        polygon.first_vertex = static_cast<uint32_t>(vertices.size());
        polygon.vertex_count = static_cast<uint32_t>(source.vertices.size());
        for (const AudioVector& v : source.vertices)
            vertices.push_back(geometry.position + right * (scale.x * v.x) + up * (scale.y * v.y) +
                               forward * (scale.z * v.z));
        // Taken only after this polygon's vertices are all pushed, since a push_back can move the
        // storage and leave an earlier pointer dangling.
        const AudioVector* points = vertices.data() + polygon.first_vertex;
        // Sums over each edge, with the modulo closing the loop. The square (0,0), (1,0), (1,1),
        // (0,1) in the xy plane gives a normal of (0, 0, 2): counter-clockwise winding points it
        // at the viewer. Working from the placed vertices makes it right for uneven scales too.
        for (uint32_t i = 0; i < polygon.vertex_count; ++i) {
            const AudioVector& a = points[i];
            const AudioVector& b = points[(i + 1) % polygon.vertex_count];
            polygon.normal.x += (a.y - b.y) * (a.z + b.z);
            polygon.normal.y += (a.z - b.z) * (a.x + b.x);
            polygon.normal.z += (a.x - b.x) * (a.y + b.y);
        }
        polygon.plane_offset = dot(polygon.normal, points[0]);
        const float nx = std::fabs(polygon.normal.x);
        const float ny = std::fabs(polygon.normal.y);
        const float nz = std::fabs(polygon.normal.z);
        // Dropping the largest axis keeps the projection as wide as possible; dropping another
        // could flatten the polygon to a line. Ties go to the lower axis.
        polygon.drop_axis = nx >= ny && nx >= nz ? 0 : (ny >= nz ? 1 : 2);
        polygon.direct = clamp_unit(source.direct_occlusion);
        polygon.reverb = clamp_unit(source.reverb_occlusion);
        polygon.double_sided = source.double_sided;
        polygons.push_back(polygon);
    }
    // Without vertices the box shrinks to the position, as front() must not be called on an empty
    // vector. Queries skip such a geometry before they look at its box.
    box_min = box_max = vertices.empty() ? geometry.position : vertices.front();
    for (const AudioVector& v : vertices) {
        box_min = {std::min(box_min.x, v.x), std::min(box_min.y, v.y), std::min(box_min.z, v.z)};
        box_max = {std::max(box_max.x, v.x), std::max(box_max.y, v.y), std::max(box_max.z, v.z)};
    }
}

// Defined here and not in the header because the vector of slots needs the complete Slot type to
// destroy its elements.
OcclusionGeometry::OcclusionGeometry() = default;
OcclusionGeometry::~OcclusionGeometry() = default;

// Reuses the const lookup; casting const away is valid because the slots belong to a non-const
// object here. The result points into m_slots and must not be kept across a call that can grow the
// vector.
OcclusionGeometry::Slot* OcclusionGeometry::find(GeometryHandle geometry)
{
    return const_cast<Slot*>(std::as_const(*this).find(geometry));
}

const OcclusionGeometry::Slot* OcclusionGeometry::find(GeometryHandle geometry) const
{
    return find_live_slot(std::span(m_slots), geometry.value, &Slot::used);
}

AudioResult OcclusionGeometry::create(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry)
{
    geometry = GeometryHandle{};
    if (max_polygons <= 0 || max_vertices <= 0)
        return AudioResult::invalid_param;
    const size_t index = take_free_slot(m_slots, &Slot::used);
    Slot& slot = m_slots[index];
    // The reset wipes all that an earlier geometry left behind, the serial included. Without
    // putting it back, the slot would start at 1 again and repeat old handles.
    const uint32_t serial = slot.serial;
    slot = Slot{};
    slot.serial = serial;
    slot.used = true;
    slot.geometry.max_polygons = max_polygons;
    slot.geometry.max_vertices = max_vertices;
    slot.place();
    geometry.value = make_handle(slot.serial, index);
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::add_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                           bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                           int32_t& polygon_index)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    MixerGeometry& target = slot->geometry;
    int32_t used_vertices = 0;
    for (const MixerPolygon& polygon : target.polygons)
        used_vertices += static_cast<int32_t>(polygon.vertices.size());
    // Compares with the room left rather than adding to the used count, which could overflow. With
    // max_vertices 10 and 7 used, 3 more fit and 4 are refused. Nothing is changed on refusal.
    if (vertex_count < 3 || !vertices || static_cast<int32_t>(target.polygons.size()) >= target.max_polygons ||
        vertex_count > target.max_vertices - used_vertices)
        return AudioResult::invalid_param;
    MixerPolygon polygon;
    polygon.direct_occlusion = direct_occlusion;
    polygon.reverb_occlusion = reverb_occlusion;
    polygon.double_sided = double_sided;
    polygon.vertices.assign(vertices, vertices + vertex_count);
    target.polygons.push_back(std::move(polygon));
    polygon_index = static_cast<int32_t>(target.polygons.size()) - 1;
    slot->place();
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::set_position(GeometryHandle geometry, const AudioVector& position)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->geometry.position = position;
    slot->place();
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::set_rotation(GeometryHandle geometry, const AudioVector& forward, const AudioVector& up)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->geometry.forward = forward;
    slot->geometry.up = up;
    slot->place();
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::set_scale(GeometryHandle geometry, const AudioVector& scale)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    slot->geometry.scale = scale;
    slot->place();
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::set_active(GeometryHandle geometry, bool active)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    // No place() is needed: the flag does not affect the world polygons, and queries read it
    // directly.
    slot->geometry.active = active;
    return AudioResult::ok;
}

AudioResult OcclusionGeometry::release(GeometryHandle geometry)
{
    Slot* slot = find(geometry);
    if (!slot)
        return AudioResult::invalid_handle;
    // Raised at release, so handles to the old geometry stop matching at once and not only when
    // the slot is reused.
    const uint32_t serial = slot->serial + 1;
    *slot = Slot{};
    slot->serial = serial;
    return AudioResult::ok;
}

void OcclusionGeometry::clear()
{
    // The slots are reset in place and not erased, because erasing them would lose the serials
    // that tell old handles from new ones. Unused slots had theirs raised when they were released.
    for (Slot& slot : m_slots) {
        if (!slot.used)
            continue;
        const uint32_t serial = slot.serial + 1;
        slot = Slot{};
        slot.serial = serial;
    }
}

bool OcclusionGeometry::has_polygons() const
{
    // Applies the same three conditions by which occlusion_between skips a slot, so false means
    // that a query would find no occlusion.
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [](const Slot& slot) { return slot.used && slot.geometry.active && !slot.polygons.empty(); });
}

Occlusion OcclusionGeometry::occlusion_between(const AudioVector& listener, const AudioVector& source,
                                               bool closest_only) const
{
    const AudioVector direction = source - listener;
    float direct_open = 1.0f;  // products of (1 - occlusion)
    float reverb_open = 1.0f;
    float closest_t = 2.0f;
    Occlusion closest;
    for (const Slot& slot : m_slots) {
        if (!slot.used || !slot.geometry.active || slot.polygons.empty())
            continue;
        // The segment's box against the geometry's box first.
        const AudioVector low{std::min(listener.x, source.x), std::min(listener.y, source.y),
                              std::min(listener.z, source.z)};
        const AudioVector high{std::max(listener.x, source.x), std::max(listener.y, source.y),
                               std::max(listener.z, source.z)};
        // Strict comparisons keep boxes that merely touch, which matters for a flat wall whose box
        // has no thickness along one axis.
        if (high.x < slot.box_min.x || low.x > slot.box_max.x || high.y < slot.box_min.y || low.y > slot.box_max.y ||
            high.z < slot.box_min.z || low.z > slot.box_max.z)
            continue;
        for (const WorldPolygon& polygon : slot.polygons) {
            // Distances to the plane, scaled by the normal's length. The signs must differ
            // strictly, so from - to cannot be zero below, and a polygon without area, whose
            // normal is zero, is passed over.
            const float from = dot(polygon.normal, listener) - polygon.plane_offset;
            const float to = dot(polygon.normal, source) - polygon.plane_offset;
            if (!((from > 0.0f && to < 0.0f) || (from < 0.0f && to > 0.0f)))
                continue;
            if (!polygon.double_sided && from < 0.0f)
                continue;
            // The fraction of the way from listener to source: from = 3 and to = -1 give 0.75. As
            // direction is not normalized, the same t yields the hit point.
            const float t = from / (from - to);
            if (!contains(polygon, slot.vertices.data() + polygon.first_vertex, listener + direction * t))
                continue;
            if (closest_only) {
                // t is at most 1, so the starting value of 2 lets the first hit in. On equal
                // distances the polygon met first stays.
                if (t < closest_t) {
                    closest_t = t;
                    closest = Occlusion{polygon.direct, polygon.reverb};
                }
            } else {
                // What gets through is multiplied: walls of 0.5 and 0.4 let 0.5 * 0.6 = 0.3 pass,
                // so 0.7 is blocked in the end.
                direct_open *= 1.0f - polygon.direct;
                reverb_open *= 1.0f - polygon.reverb;
            }
        }
    }
    if (closest_only)
        return closest;
    return Occlusion{1.0f - direct_open, 1.0f - reverb_open};
}

std::vector<MixerGeometry> OcclusionGeometry::live_geometries() const
{
    std::vector<MixerGeometry> geometries;
    for (const Slot& slot : m_slots) {
        if (slot.used)
            geometries.push_back(slot.geometry);
    }
    return geometries;
}

}  // namespace zyn::platform
