// Face keys of a skin: the offsets each key moves the half head by, the
// bindings that let hair, beards and helmets follow the head, morphing, and
// the constraints between face values.

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "resources/characters/skin.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"

namespace zyn::resources {

namespace {

// Compared with squared lengths, so it stands for a length of 0.00001.
constexpr float kMinOffsetSquared = 1e-10f;  // offsets at or below this do not move a position
// Also a squared distance, about 316 units. A position with no head position nearer than that
// keeps index 0.
constexpr float kNoBindingDistance = 100000.0f;
constexpr int32_t kSkinMorphsConstraintPasses = 30;
// Keeps the ramp position below the last colour, so that a following colour exists to blend with.
constexpr float kTopRampValue = 0.99f;

// Value 0 gives the minimum, not zero weight: with limits -0.5 and 1.5, value 0 weighs -0.5 and
// value 0.25 weighs 0.
float key_weight(const FaceKeyDef& key, float value) { return key.minimum + (key.maximum - key.minimum) * value; }

// The vertex-animation key nearest to time: the upper one when the time lies
// past the middle of its interval, else the lower; -1 without keys.
int32_t find_nearest_anim_key(const VertexAnimKeys& keys, int32_t time)
{
    // The smaller of the stated count and the stored times, so that the search cannot read past
    // the times.
    const int32_t count = std::min<int32_t>(keys.count, static_cast<int32_t>(keys.times.size()));
    if (count < 1)
        return -1;
    int32_t lo = 0;
    // Stops at the last key not later than time, or at key 0 when time lies before them all. This
    // relies on ascending times.
    while (lo + 1 < count && keys.times[static_cast<size_t>(lo + 1)] <= time)
        ++lo;
    // Past the last key, before the first or exactly on one there is nothing to compare. Beyond
    // this point the upper time is greater than the lower, so span is not zero.
    if (lo + 1 >= count || keys.times[static_cast<size_t>(lo)] >= time)
        return lo;
    const int32_t hi = lo + 1;
    const float span = static_cast<float>(keys.times[static_cast<size_t>(hi)] - keys.times[static_cast<size_t>(lo)]);
    const float factor = static_cast<float>(time - keys.times[static_cast<size_t>(lo)]) / span;
    // With keys at 0, 10 and 20, time 16 gives 0.6 and takes the key at 20, while time 15 gives
    // exactly 0.5 and stays at 10.
    return factor > 0.5f ? hi : lo;
}

uint8_t to_byte(float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

Mesh* Skin::head_mesh() const { return head ? head->get_mesh(0, 0) : nullptr; }

// Caps the keys that the morph loops read from values, which need not hold more than
// kFaceMorphCount entries.
int32_t Skin::morph_key_count() const { return std::min(static_cast<int32_t>(face_keys.size()), kFaceMorphCount); }

void Skin::prepare_face_key(FaceKeyDef& key)
{
    const MetaMesh* source = nullptr;
    if (key.deform_group == static_cast<int32_t>(DeformGroup::head))
        source = head;
    else if (key.deform_group == static_cast<int32_t>(DeformGroup::body))
        source = body;
    else
        core::fatal_error("Invalid deform group %d", key.deform_group);
    const Mesh* mesh = source ? source->get_mesh(0, 0) : nullptr;
    if (!mesh)
        return;
    const std::vector<MeshPosition>& positions = mesh->get_positions();
    // Starting from zeros means that a key without a usable frame, or positions beyond the frame's
    // end, simply move nothing.
    key.offsets.assign(positions.size(), core::Vec3{});
    const VertexAnimKeys& keys = mesh->get_vertex_anim_keys();
    const int32_t frame = find_nearest_anim_key(keys, key.morph_frame);
    if (frame < 0 || static_cast<size_t>(frame) >= keys.frames.size())
        return;
    const std::vector<core::Vec3>& target = keys.frames[static_cast<size_t>(frame)].positions;
    // The offset is the whole way from the rest position to the frame's shape, so weight 1 reaches
    // that shape and weight 0.5 goes halfway.
    for (size_t i = 0; i < positions.size() && i < target.size(); ++i)
        key.offsets[i] = target[i] - positions[i].rest;
}

// Compares every position of the mesh with every position of the half head, which is why the
// result is kept and reused. Both are taken at rest, so the mesh must not have been morphed yet.
void Skin::bind_mesh_to_head(MorphBinding& binding, const MetaMesh& mesh, int32_t key) const
{
    binding.source_name = mesh.name;
    binding.key = key;
    binding.meshes.clear();
    const Mesh* head_lod0 = head_mesh();
    const std::vector<MeshPosition> no_positions;
    const std::vector<MeshPosition>& head_positions = head_lod0 ? head_lod0->get_positions() : no_positions;
    for (int32_t slot = 0; slot < kBindingLodSlots; ++slot) {
        for (const Mesh* part : mesh.lod_lists[static_cast<size_t>(slot)]) {
            MeshBinding bound;
            bound.mesh_name = part->name;
            const std::vector<MeshPosition>& positions = part->get_positions();
            // Recorded so that morph_bound_mesh can tell whether a later mesh still matches these
            // indices.
            bound.position_counts[static_cast<size_t>(slot)] = static_cast<int32_t>(positions.size());
            std::vector<int32_t>& nearest = bound.head_positions[static_cast<size_t>(slot)];
            nearest.reserve(positions.size());
            // The head is a half with x >= 0: a point on the other side binds
            // to its mirror image.
            for (const MeshPosition& position : positions) {
                const core::Vec3& p = position.rest;
                float best = kNoBindingDistance;
                int32_t best_index = 0;
                for (size_t h = 0; h < head_positions.size(); ++h) {
                    const core::Vec3& q = head_positions[h].rest;
                    // Taking the absolute x folds the point onto the modelled side: (-3, 1, 0) is
                    // at distance 0 from the head position (3, 1, 0).
                    const float dx = std::fabs(p.x) - q.x, dy = p.y - q.y, dz = p.z - q.z;
                    const float d = dx * dx + dy * dy + dz * dz;
                    // On a tie the earlier head position is kept.
                    if (d < best) {
                        best = d;
                        best_index = static_cast<int32_t>(h);
                    }
                }
                nearest.push_back(best_index);
            }
            binding.meshes.push_back(std::move(bound));
        }
    }
}

// The offsets are added to the rest positions and stored back there, so a second call on the same
// mesh would add them again. Each face needs a fresh copy.
void Skin::morph_head(Mesh& mesh, const float* values) const
{
    mesh.unshare_geometry();
    for (size_t i = 0; i < mesh.positions.size(); ++i) {
        core::Vec3 p = mesh.positions[i].rest;
        for (size_t k = 0; k < static_cast<size_t>(morph_key_count()); ++k) {
            const FaceKeyDef& key = face_keys[k];
            // Skipped keys still use up their index, so values[k] always belongs to face_keys[k],
            // whatever group the keys before it have.
            if (key.deform_group != static_cast<int32_t>(DeformGroup::head) || i >= key.offsets.size())
                continue;
            const core::Vec3& offset = key.offsets[i];
            if (offset.length_squared() > kMinOffsetSquared)
                p = p + offset * key_weight(key, values[k]);
        }
        mesh.positions[i].rest = p;
        mesh.positions[i].current = p;
    }
    mesh.mark_vertices_dirty();
}

// Gives each position the movement of the head position it was bound to. Meshes are matched to
// their binding by name; those without one are left unmoved. As in morph_head, repeated calls add
// up.
void Skin::morph_bound_mesh(MetaMesh& meta, const MorphBinding& binding, const float* values) const
{
    for (int32_t slot = 0; slot < kBindingLodSlots; ++slot) {
        for (Mesh* mesh : meta.lod_lists[static_cast<size_t>(slot)]) {
            const auto found = std::find_if(binding.meshes.begin(), binding.meshes.end(),
                                            [mesh](const MeshBinding& b) { return b.mesh_name.equals(mesh->name); });
            if (found == binding.meshes.end())
                continue;
            const int32_t recorded = found->position_counts[static_cast<size_t>(slot)];
            // The indices go by position number, so with a different position count they would
            // pull the wrong points; such a mesh is skipped.
            if (recorded == 0 || recorded != static_cast<int32_t>(mesh->get_positions().size()))
                continue;
            mesh->unshare_geometry();
            const std::vector<int32_t>& nearest = found->head_positions[static_cast<size_t>(slot)];
            for (size_t j = 0; j < mesh->positions.size() && j < nearest.size(); ++j) {
                MeshPosition& position = mesh->positions[j];
                const auto d = static_cast<size_t>(nearest[j]);
                // Taken once from the starting x, so the side cannot flip halfway through the
                // keys. A head offset of 0.5 in x moves a point at x = -2 to -2.5, the mirror of 2
                // to 2.5.
                const float side = position.rest.x < 0.0f ? -1.0f : 1.0f;
                for (size_t k = 0; k < static_cast<size_t>(morph_key_count()); ++k) {
                    const FaceKeyDef& key = face_keys[k];
                    if (key.deform_group != static_cast<int32_t>(DeformGroup::head) || d >= key.offsets.size())
                        continue;
                    const core::Vec3& o = key.offsets[d];
                    if (o.length_squared() <= kMinOffsetSquared)
                        continue;
                    const float w = key_weight(key, values[k]);
                    const core::Vec3 move{side * o.x * w, o.y * w, o.z * w};
                    // Both get the same move, so a difference between the rest and current
                    // positions is preserved.
                    position.rest = position.rest + move;
                    position.current = position.current + move;
                }
            }
            mesh->mark_vertices_dirty();
        }
    }
}

// The key just helps to tell bindings apart; the mesh follows all the head's morph keys.
void Skin::morph_mesh_by_key(MetaMesh& mesh, const float* values, int32_t key)
{
    auto found = std::find_if(extra_bindings.begin(), extra_bindings.end(),
                              [&](const MorphBinding& b) { return b.key == key && b.source_name.equals(mesh.name); });
    if (found == extra_bindings.end()) {
        extra_bindings.emplace_back();
        // Must come before the morphing below, as the nearest positions are searched from the
        // unmorphed shape. Later meshes with the same name and key reuse this binding.
        bind_mesh_to_head(extra_bindings.back(), mesh, key);
        found = extra_bindings.end() - 1;
    }
    morph_bound_mesh(mesh, *found, values);
}

void Skin::apply_face_key_constraints(float* values, int32_t count) const
{
    for (const FaceKeyConstraint& constraint : constraints) {
        // One pass may fall short, because the clamp to 0..1 can swallow part of a correction; the
        // next pass spreads what remains.
        for (int32_t pass = 0; pass < kSkinMorphsConstraintPasses; ++pass) {
            float sum = 0.0f;
            int32_t terms = 0;
            for (const FaceKeyTerm& term : constraint.terms) {
                if (term.face_key < 0 || term.face_key >= count)
                    continue;
                sum += term.coefficient * values[term.face_key];
                ++terms;
            }
            // Any other mode stops at once and leaves the values alone.
            if (constraint.mode == -1  ? sum >= constraint.threshold
                : constraint.mode == 1 ? sum <= constraint.threshold
                                       : true)
                break;
            // The shortfall is split evenly over the terms. With mode -1, threshold 1, two
            // coefficients of 1 and values 0.2 and 0.4, the sum is 0.6, each share 0.2, and the
            // values become 0.4 and 0.6. The max avoids dividing by zero when no term applies.
            const float share = (constraint.threshold - sum) / static_cast<float>(std::max(terms, 1));
            for (const FaceKeyTerm& term : constraint.terms) {
                if (term.face_key < 0 || term.face_key >= count || term.coefficient == 0.0f)
                    continue;
                float& value = values[term.face_key];
                // Dividing by the coefficient makes each term add its share to the sum: a
                // coefficient of 2 needs half the move, a negative one moves the value the other
                // way.
                value = std::clamp(value + share / term.coefficient, 0.0f, 1.0f);
            }
        }
    }
}

uint32_t FaceTexture::hair_color(float value) const
{
    // Keeps both blended entries inside the ramp array, whatever ramp_size holds.
    const int32_t size = std::clamp(ramp_size, 2, kMaxHairRampColors);
    // With three colours, value 0.75 gives x = 1.5, so i is 1 and f is 0.5: halfway between the
    // second and third colours.
    const float x = static_cast<float>(size - 1) * std::min(value, kTopRampValue);
    const int32_t i = std::clamp(static_cast<int32_t>(std::floor(x)), 0, size - 2);
    const float f = x - static_cast<float>(i);
    const HairRampColor& a = ramp[static_cast<size_t>(i)];
    const HairRampColor& b = ramp[static_cast<size_t>(i + 1)];
    // Scaled by 256 and capped in to_byte: 0.5 gives 128, and 1.0 gives 256, held at 255.
    const auto channel = [f](float lo, float hi) { return to_byte((lo * (1.0f - f) + hi * f) * 256.0f); };
    return 0xFF000000u | static_cast<uint32_t>(channel(a.r, b.r)) << 16 |
           static_cast<uint32_t>(channel(a.g, b.g)) << 8 | channel(a.b, b.b);
}

}  // namespace zyn::resources
