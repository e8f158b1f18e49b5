#include "resources/characters/item_picture.h"

#include <algorithm>
#include <cfloat>

#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "resources/files/record_lookups.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/triggers/trigger_context.h"

namespace zyn::resources {

using script::ItemKind;
using script::kItemMeshNormal;
using script::kItemMeshPicture;

namespace {

using core::kPi;
constexpr uint64_t kFaceDownHelmet = 15;  // flag bits 8..11
constexpr float kItemPictureMargin = 0.95f;

// The box of every mesh of every level as the frame turns it: the corners
// of each mesh's own box, turned. Empty (min above max) without geometry.
void get_framed_box(const MetaMesh& mesh, const core::Position& frame, core::Vec3& min, core::Vec3& max)
{
    min = core::Vec3{FLT_MAX, FLT_MAX, FLT_MAX};
    max = core::Vec3{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    for (int32_t level = 0; level < mesh.lod_count; ++level) {
        for (const Mesh* lod : mesh.lod_lists[static_cast<size_t>(level)]) {
            core::Vec3 low, high;
            lod->get_bounding_box(low, high);
            if (low.x > high.x)
                continue;
            for (int32_t corner = 0; corner < 8; ++corner) {
                const core::Vec3 point = frame.transform_point(core::Vec3{(corner & 1) ? high.x : low.x,
                                                                          (corner & 2) ? high.y : low.y,
                                                                          (corner & 4) ? high.z : low.z});
                min = core::Vec3{std::min(min.x, point.x), std::min(min.y, point.y), std::min(min.z, point.z)};
                max = core::Vec3{std::max(max.x, point.x), std::max(max.y, point.y), std::max(max.z, point.z)};
            }
        }
    }
}

// Sets the frame on the mesh and takes the box the frame turns it into;
// then moves every mesh of every level so that the box's centre comes to
// the frame's origin and scales it uniformly by scale x 0.95 x size / the
// wider of the turned box's width in x and depth in y, so that the turned
// picture fills its square.
void fit_item_picture(MetaMesh& mesh, const core::Position& frame, float scale, float size)
{
    mesh.local_frame = frame;
    core::Vec3 min, max;
    get_framed_box(mesh, frame, min, max);
    if (min.x > max.x)
        return;  // no geometry to fit
    const core::Vec3 centre = (min + max) * 0.5f;
    // The frame turns without moving: its rows give the centre back in the
    // mesh's own coordinates.
    const core::Vec3 own_centre{frame.s.to_vec3().dot(centre), frame.f.to_vec3().dot(centre),
                                frame.u.to_vec3().dot(centre)};
    const float extent = std::max(max.x - min.x, max.y - min.y);
    for (int32_t level = 0; level < mesh.lod_count; ++level) {
        for (Mesh* lod : mesh.lod_lists[static_cast<size_t>(level)]) {
            lod->translate(-own_centre);
            if (extent > 0.0f)
                lod->scale(scale * kItemPictureMargin * size / extent);
        }
    }
}

}  // namespace

core::Position get_item_picture_frame(const ItemKind& item, bool has_picture_variation)
{
    core::Position frame;
    switch (item.get_type()) {
    case script::kItemTypeHorse:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(kPi / 2.0f);
        break;
    case script::kItemTypeShield:
        frame.rotate_z(kPi / 2.0f);
        break;
    case script::kItemTypeOneHanded:
    case script::kItemTypeTwoHanded:
    case script::kItemTypePolearm:
        frame.rotate_z(-kPi / 4.0f);
        break;
    case script::kItemTypeBow:
        frame.rotate_z(3.0f * kPi / 4.0f);
        break;
    case script::kItemTypeCrossbow:
        frame.rotate_y(kPi / 2.0f);
        frame.rotate_x(-3.0f * kPi / 4.0f);
        break;
    case script::kItemTypeGoods:
        frame.rotate_x(-0.4f * kPi);
        frame.rotate_z(kPi / 4.0f);
        break;
    case script::kItemTypeArrows:
    case script::kItemTypeBolts:
    case script::kItemTypeThrown:
        frame.rotate_z(kPi / 4.0f);
        break;
    case script::kItemTypeHeadArmor:
        frame.rotate_y(-0.15f * kPi);
        frame.rotate_x(0.2f * kPi);
        if (!has_picture_variation && ((item.flags >> 8) & 0xF) == kFaceDownHelmet) {
            frame.rotate_y(kPi);
            frame.rotate_x(-kPi / 2.0f);
        }
        break;
    case script::kItemTypeBodyArmor:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(kPi);
        break;
    case script::kItemTypeFootArmor:
        frame.rotate_x(-kPi / 2.0f);
        frame.rotate_z(0.85f * kPi);
        frame.rotate_x(-0.1f * kPi);
        break;
    case script::kItemTypeOwnPicture:
        frame.rotate_x(-0.2f * kPi);
        frame.rotate_z(-0.15f * kPi);
        break;
    default:
        break;
    }
    return frame;
}

float get_item_picture_scale(const ItemKind& item)
{
    const int32_t type = item.get_type();
    if (type < script::kItemTypeOneHanded || type > script::kItemTypePolearm)
        return 1.0f;
    const float length = static_cast<float>(item.weapon_length) / 100.0f;
    return std::clamp(length / 1.6f + 0.3f, 0.5f, 1.0f);
}

std::unique_ptr<MetaMesh> create_item_picture_mesh(const script::ItemSlot& slot, float size, int64_t param)
{
    ItemKind* item = script::find_item_kind(slot.kind);
    const int32_t modifier = slot.get_modifier();
    bool has_picture_variation = false;
    MetaMesh* source = nullptr;
    if (item != nullptr) {
        has_picture_variation = item->choose_variation(modifier, kItemMeshPicture) >= 0;
        source = create_mesh_for_modifier(*item, modifier, has_picture_variation ? kItemMeshPicture : kItemMeshNormal);
    }
    if (source == nullptr) {
        const core::EngineString mesh_name = slot.get_mesh_name();
        core::log_warning_once("Unable to find mesh %s", mesh_name.c_str());
        auto empty = std::make_unique<MetaMesh>();
        empty->name = mesh_name;
        return empty;
    }
    std::unique_ptr<MetaMesh> mesh = source->create_copy();

    script::set_item_picture_target(mesh.get());
    script::ScriptContext& context = script::script_context();
    context.set_trigger_param(0, -1);
    context.set_trigger_param(1, param);
    context.set_trigger_param(2, modifier);
    context.set_trigger_param(3, 0);
    // A trigger's block may change the item's trigger list: walk it by index.
    for (int32_t i = 0; i < item->triggers.count(); ++i)
        item->triggers.get(i).run(kItemPictureTriggerCode);

    fit_item_picture(*mesh, get_item_picture_frame(*item, has_picture_variation), get_item_picture_scale(*item), size);
    return mesh;
}

}  // namespace zyn::resources
