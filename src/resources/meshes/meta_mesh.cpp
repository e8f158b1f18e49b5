/*
 * Gathers resource meshes by name into levels of detail and applies whole-object operations to
 * them. Building folds the name if the settings ask for it, walks the sorted mesh list, files each
 * match through add_mesh, fills the empty levels and then computes the bounds. Most later
 * operations go through for_each_mesh, which sees only the first lod_count levels. Code that puts
 * meshes into an existing list must call forget_mesh_walks, or the remembered mask and particle
 * walks would be trusted for meshes they never saw. The resource_owned flag of a mesh decides
 * whether its list may delete it.
 */
#include "resources/meshes/meta_mesh.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/mesh_lists.h"
#include "resources/meshes/mesh_particle_system.h"
#include "resources/meshes/mesh_step_work.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// A mesh that brings particle systems into a level gives whoever steps the
// level work it may have found absent (copies of meshes bring none).
void count_joining_particles(const Mesh& mesh)
{
    if (!mesh.particle_systems.empty())
        count_mesh_step_work_added();
}

// walk_named_meshes compares the first two bytes directly, so its callers turn shorter names away
// first.
constexpr int32_t kMinPrefixLength = 2;

// Folds in place and keeps the length. Only the ASCII letters A to Z change; other bytes, such as
// those of accented letters, stay as they are.
void fold_case(core::EngineString& name)
{
    char* bytes = name.data();
    for (int32_t i = 0; i < name.get_length(); ++i) {
        if (bytes[i] >= 'A' && bytes[i] <= 'Z')
            bytes[i] = static_cast<char>(bytes[i] - 'A' + 'a');
    }
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The level a suffix after the dot names: "lod1".."lod4" (any case in
// "lod") give 1..4, anything else 0.
int32_t level_of_suffix(const char* suffix, int32_t length)
{
    // Four characters are needed before the digit may be read. Whatever follows the digit is
    // ignored: "LOD2" and "lod2_x" both give 2, while "lod" and "lod5" give 0.
    if (length < 4 || lower(suffix[0]) != 'l' || lower(suffix[1]) != 'o' || lower(suffix[2]) != 'd')
        return 0;
    return suffix[3] >= '1' && suffix[3] <= '4' ? suffix[3] - '0' : 0;
}

bool is_bare_lod(const char* suffix, int32_t length)
{
    return length == 3 && lower(suffix[0]) == 'l' && lower(suffix[1]) == 'o' && lower(suffix[2]) == 'd';
}

// Walks the sorted meshes that start with the prefix, from the bucket of
// its first byte until the names move past it. `visit` gets each mesh named
// the prefix (suffix null) or the prefix, a dot and a suffix; names that
// only continue the prefix ("shields" for "shield") are passed over.
template <class Visit>
void walk_named_meshes(const core::EngineString& prefix, Visit visit)
{
    const ResourceManager& manager = resource_manager();
    const std::vector<Mesh*>& sorted = manager.sorted_meshes;
    const int32_t prefix_length = prefix.get_length();
    const char* prefix_bytes = prefix.c_str();
    // The cast keeps bytes above 127 from becoming negative bucket indices where char is signed.
    const uint8_t first = static_cast<uint8_t>(prefix_bytes[0]);
    bool matched = false;
    for (size_t i = static_cast<size_t>(manager.mesh_buckets[first]); i < sorted.size(); ++i) {
        Mesh* mesh = sorted[i];
        const core::EngineString& name = mesh->name;
        const int32_t length = name.get_length();
        if (length == 0 || name[0] != prefix_bytes[0])
            break;
        // The length test comes first so that the later reads stay inside the name. The second
        // byte then rejects most strangers without a call to memcmp.
        const bool starts_with_prefix = length >= prefix_length && name[1] == prefix_bytes[1] &&
                                        std::memcmp(name.c_str(), prefix_bytes, static_cast<size_t>(prefix_length)) ==
                                            0;
        if (!starts_with_prefix) {
            // Sorting puts names with a common prefix side by side. For "shield", "sabre" comes
            // before the first match and is skipped, "shield" and "shield.lod1" are visited,
            // "shields" is passed over, and "sword" ends the walk.
            if (matched)
                break;
            continue;
        }
        matched = true;
        // For "shield.lod1" and the prefix "shield" the suffix starts at byte 7 and has 11 - 6 - 1
        // = 4 characters.
        if (length == prefix_length)
            visit(mesh, nullptr, 0);
        else if (name[prefix_length] == '.')
            visit(mesh, name.c_str() + prefix_length + 1, length - prefix_length - 1);
    }
}

// The prefix as meshes are filed: folded when searches ignore case.
core::EngineString search_name(const core::EngineString& name)
{
    core::EngineString folded = name;
    if (config::settings::general.bUseCaseInsensitiveMeshSearches)
        fold_case(folded);
    return folded;
}

}  // namespace

MetaMesh::MetaMesh() = default;

MetaMesh::~MetaMesh() { clear(); }

// The method is const, yet the operation gets a mutable Mesh, because the lists hold plain
// pointers. Entries must not be null.
template <class Operation>
void MetaMesh::for_each_mesh(Operation operation) const
{
    for (int32_t level = 0; level < lod_count; ++level) {
        for (Mesh* mesh : lod_lists[static_cast<size_t>(level)])
            operation(*mesh);
    }
}

std::unique_ptr<MetaMesh> MetaMesh::create_copy() const
{
    auto copy = std::make_unique<MetaMesh>();
    copy->name = name;
    copy->bounds = bounds;
    copy->lod_count = lod_count;
    copy->current_lod = current_lod;
    copy->m_visibility_mask = m_visibility_mask;
    copy->local_frame = local_frame;
    // Goes through all five lists, not just the used levels. The new object starts with no
    // remembered walks, so its first set_visibility_mask reaches every mesh of its used levels.
    for (int32_t level = 0; level < kMetaMeshLevels; ++level) {
        for (const Mesh* mesh : lod_lists[static_cast<size_t>(level)])
            copy->lod_lists[static_cast<size_t>(level)].push_back(mesh->create_copy().release());
    }
    return copy;
}

void MetaMesh::add_mesh(int32_t level, Mesh* mesh)
{
    // The caller has given the mesh away even when the level is refused, so a mesh that is no
    // resource mesh is deleted here and must not be used afterwards.
    if (level < 0 || level >= kMetaMeshLevels || !mesh) {
        if (mesh && !mesh->resource_owned)
            delete mesh;  // ours to keep, and nowhere to keep it
        return;
    }
    lod_lists[static_cast<size_t>(level)].push_back(mesh);
    count_joining_particles(*mesh);
    // The count only grows. A first mesh on level 3 makes it 4 and leaves levels 0 to 2 empty;
    // create_meta_mesh fills such gaps afterwards where a finer level has meshes.
    lod_count = std::max(lod_count, level + 1);
    forget_mesh_walks();
}

void MetaMesh::add_mesh(int32_t level, std::unique_ptr<Mesh> mesh) { add_mesh(level, mesh.release()); }

void MetaMesh::clear()
{
    for (int32_t level = 0; level < lod_count; ++level) {
        std::vector<Mesh*>& list = lod_lists[static_cast<size_t>(level)];
        for (Mesh* mesh : list) {
            // An owned mesh must stand in the lists only once, or it would be deleted twice.
            // Resource meshes may repeat across levels.
            if (!mesh->resource_owned)
                delete mesh;
        }
        list.clear();
    }
}

// Joins the stored bounds of the meshes. Adding, absorbing or scaling meshes leaves the box of the
// meta mesh unchanged until this is called again.
void MetaMesh::compute_bounds()
{
    bounds.reset();
    for_each_mesh([this](const Mesh& mesh) {
        // A mesh without extent would otherwise pull the box toward wherever its unset bounds lie.
        if (mesh.bounds.radius <= 0.0f)
            return;
        bounds.min = {std::min(bounds.min.x, mesh.bounds.min.x), std::min(bounds.min.y, mesh.bounds.min.y),
                      std::min(bounds.min.z, mesh.bounds.min.z), 0.0f};
        bounds.max = {std::max(bounds.max.x, mesh.bounds.max.x), std::max(bounds.max.y, mesh.bounds.max.y),
                      std::max(bounds.max.z, mesh.bounds.max.z), 0.0f};
    });
    // With no mesh to count, the box becomes a point at the origin with radius 0.
    if (bounds.is_empty()) {
        bounds.min = bounds.max = core::Vec4{};
    }
    if (bounds.min.x <= bounds.max.x) {
        // The radius is half the diagonal: a box from (-1, -2, 0) to (3, 2, 4) has its center at
        // (1, 0, 2) and a radius of about 3.46, the length of (2, 2, 2).
        bounds.center = (bounds.min + bounds.max) * 0.5f;
        bounds.radius = (bounds.max - bounds.center).to_vec3().length();
    }
}

void MetaMesh::get_bounding_box(core::Vec3& min, core::Vec3& max) const
{
    // The inverted start lets the first mesh replace both corners. Without meshes the result stays
    // inverted, min above max.
    min = core::Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
    max = core::Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    widen_bounding_box(min, max);
}

void MetaMesh::widen_bounding_box(core::Vec3& min, core::Vec3& max) const
{
    for_each_mesh([&min, &max](const Mesh& mesh) {
        core::Vec3 low, high;
        mesh.get_bounding_box(low, high);
        min = {std::min(min.x, low.x), std::min(min.y, low.y), std::min(min.z, low.z)};
        max = {std::max(max.x, high.x), std::max(max.y, high.y), std::max(max.z, high.z)};
    });
}

void MetaMesh::extend_levels(int32_t count, bool keep_frames)
{
    if (lod_count >= count)
        return;
    forget_mesh_walks();
    const int32_t had = lod_count;
    lod_count = count;
    // With no level to copy from, the new levels stay empty for the caller to fill, and level - 1
    // below never becomes negative.
    if (had < 1)
        return;
    // Each level copies the one just before it, which may itself be new: going from 1 to 3 levels,
    // level 1 copies level 0 and level 2 copies level 1.
    for (int32_t level = had; level < count; ++level) {
        for (const Mesh* mesh : lod_lists[static_cast<size_t>(level - 1)]) {
            std::unique_ptr<Mesh> copy = mesh->create_copy();
            if (!keep_frames)
                copy->local_frame = core::Position{};
            lod_lists[static_cast<size_t>(level)].push_back(copy.release());
        }
    }
}

void MetaMesh::append_copies(const MetaMesh& other, int32_t mode, const core::Position& frame)
{
    forget_mesh_walks();
    // Must come before the appending, so that the new levels repeat only what this object had.
    // Levels beyond those of the other one receive nothing from it.
    extend_levels(other.lod_count, true);
    for (int32_t level = 0; level < other.lod_count; ++level)
        append_meshes_to_list(lod_lists[static_cast<size_t>(level)], other.lod_lists[static_cast<size_t>(level)], mode,
                              frame);
}

void MetaMesh::absorb(std::unique_ptr<MetaMesh> other)
{
    if (!other || other.get() == this)
        return;
    forget_mesh_walks();
    extend_levels(other->lod_count, false);
    for (int32_t level = 0; level < other->lod_count; ++level) {
        std::vector<Mesh*>& from = other->lod_lists[static_cast<size_t>(level)];
        for (Mesh*& mesh : from) {
            if (mesh) {
                lod_lists[static_cast<size_t>(level)].push_back(mesh);
                count_joining_particles(*mesh);
            }
            mesh = nullptr;
        }
        // The moved meshes belong to this object now. Were they still listed, the clear below
        // would delete them.
        from.clear();
    }
    other->clear();
}

void MetaMesh::set_color(uint32_t argb)
{
    for_each_mesh([argb](Mesh& mesh) { mesh.set_color(argb); });
}

void MetaMesh::set_color_rgb(uint32_t rgb)
{
    // Alpha comes from the mesh and the rest from the argument: 0x80112233 with 0x00FFAA00 gives
    // 0x80FFAA00.
    for_each_mesh([rgb](Mesh& mesh) { mesh.set_color((mesh.color & 0xFF000000u) | (rgb & 0x00FFFFFFu)); });
}

void MetaMesh::set_alpha(uint32_t alpha)
{
    for_each_mesh([alpha](Mesh& mesh) { mesh.set_alpha(alpha); });
}

void MetaMesh::set_vertex_colors(uint32_t argb)
{
    for_each_mesh([argb](Mesh& mesh) { mesh.set_vertex_colors(argb); });
}

void MetaMesh::set_material(Material* material)
{
    for_each_mesh([material](Mesh& mesh) { mesh.set_material(material); });
}

void MetaMesh::set_visibility_mask(uint32_t mask)
{
    if (mask == m_visibility_mask && m_masks_set_at == mesh_visibility_changes() && lod_count <= m_masks_levels)
        return;  // every used level's meshes carry it already (see the header)
    m_visibility_mask = mask;
    for_each_mesh([mask](Mesh& mesh) { mesh.set_visibility_mask(mask); });
    // Read after the walk, so that changes counted during the walk itself do not make the next
    // call repeat it.
    m_masks_set_at = mesh_visibility_changes();
    m_masks_levels = lod_count;
}

void MetaMesh::set_static_vertex_buffer_flag(int32_t flag)
{
    for_each_mesh([flag](Mesh& mesh) { mesh.set_static_buffer_flag(0, flag); });
}

void MetaMesh::mark_meshes()
{
    for_each_mesh([](Mesh& mesh) { mesh.marked = 1; });
}

void MetaMesh::set_vertex_anim_time(float time)
{
    for_each_mesh([time](Mesh& mesh) { mesh.set_vertex_anim_time(time); });
}

void MetaMesh::bake_vertex_anim_frame(float time)
{
    for_each_mesh([time](Mesh& mesh) { mesh.bake_vertex_anim_frame(time); });
}

void MetaMesh::scale(float factor)
{
    for_each_mesh([factor](Mesh& mesh) { mesh.scale(factor); });
}

void MetaMesh::scale_axes(const core::Vec3& scales)
{
    for_each_mesh([&scales](Mesh& mesh) { mesh.scale_axes(scales, false, 1.0f); });
}

void MetaMesh::transform(const core::Position& frame)
{
    for_each_mesh([&frame](Mesh& mesh) { mesh.transform(frame); });
}

void MetaMesh::reset_mesh_frames()
{
    for_each_mesh([](Mesh& mesh) { mesh.local_frame = core::Position{}; });
}

void MetaMesh::transform_mesh_frames(const core::Position& frame)
{
    // The given frame is applied outside the one already there, so calls add up; reset_mesh_frames
    // starts over.
    for_each_mesh([&frame](Mesh& mesh) { mesh.local_frame = frame.transform_to_global(mesh.local_frame); });
}

void MetaMesh::remove_particle_systems(int32_t id)
{
    for_each_mesh([id](Mesh& mesh) { mesh.remove_particle_systems(id); });
}

std::unique_ptr<MetaMesh> create_meta_mesh(const core::EngineString& prefix, bool by_reference)
{
    auto meta = std::make_unique<MetaMesh>();
    meta->name = search_name(prefix);
    // Even a refused name yields an object, empty but named, so callers need no null check.
    if (meta->name.get_length() < kMinPrefixLength) {
        core::log_warning_once("Incorrect mesh prefix for meta mesh copy: %s (ref:%d)", meta->name.c_str(),
                               by_reference ? 1 : 0);
        return meta;
    }
    const auto place = [by_reference](Mesh* mesh) -> Mesh* {
        return by_reference ? mesh : mesh->create_copy().release();
    };
    // Suffixes that name no level join the plain name on level 0: "shield", "shield.1" and
    // "shield.lod2" put two meshes on level 0 and one on level 2.
    walk_named_meshes(meta->name, [&](Mesh* mesh, const char* suffix, int32_t length) {
        meta->add_mesh(suffix ? level_of_suffix(suffix, length) : 0, place(mesh));
    });
    // Levels the names leave out repeat the next finer one.
    for (int32_t level = 1; level < meta->lod_count; ++level) {
        // Ascending order lets a wide gap fill step by step. By reference, the same mesh then
        // stands on several levels, and per-mesh operations reach it once for each.
        std::vector<Mesh*>& list = meta->lod_lists[static_cast<size_t>(level)];
        if (!list.empty())
            continue;
        for (Mesh* mesh : meta->lod_lists[static_cast<size_t>(level - 1)]) {
            list.push_back(place(mesh));
            // This push bypasses add_mesh, so the particle systems are counted here.
            count_joining_particles(*list.back());
        }
    }
    meta->compute_bounds();
    if (meta->lod_lists[0].empty())
        core::log_warning_once("Unable to find LOD mesh %s", meta->name.c_str());
    return meta;
}

std::vector<Mesh*> ResourceManager::find_meshes_with_base_name(const core::EngineString& base)
{
    std::vector<Mesh*> found;
    const core::EngineString name = search_name(base);
    if (name.get_length() < kMinPrefixLength) {
        core::log_warning_once("Incorrect base name: %s", name.c_str());
        return found;
    }
    // Only the exact suffix "lod" is left out; numbered levels such as "shield.lod1" are returned.
    // The pointers are the manager's own meshes, in sorted order.
    walk_named_meshes(name, [&found](Mesh* mesh, const char* suffix, int32_t length) {
        if (!suffix || !is_bare_lod(suffix, length))
            found.push_back(mesh);
    });
    return found;
}

// Names are compared as the meta meshes were named: folded when searches
// ignore case, so that a name in capitals finds the one made before.
MetaMesh* find_meta_mesh(const core::EngineString& name)
{
    const core::EngineString wanted = search_name(name);
    for (const std::unique_ptr<MetaMesh>& meta : resource_manager().meta_meshes) {
        if (meta->name.equals(wanted))
            return meta.get();
    }
    return nullptr;
}

MetaMesh* get_meta_mesh(const core::EngineString& name)
{
    if (MetaMesh* meta = find_meta_mesh(name))
        return meta;
    ResourceManager& manager = resource_manager();
    // Stored even when no mesh matched, so the next request finds it by name and does not build
    // again. Growth of the vector moves only the owning pointers, and addresses handed out earlier
    // stay valid.
    manager.meta_meshes.push_back(create_meta_mesh(name, true));
    return manager.meta_meshes.back().get();
}

}  // namespace zyn::resources
