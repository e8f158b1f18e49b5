#pragma once
// An item's picture, as the inventory and the merchant screens show it: the
// item's picture mesh (or its normal one) copied, dressed by the item's
// picture triggers (code -50), turned to face the viewer by item type and
// fitted into a square of the requested size.

#include <cstdint>
#include <memory>

#include "core/math/position.h"

namespace zyn::script {
struct ItemKind;
class ItemSlot;
}  // namespace zyn::script

namespace zyn::resources {

class MetaMesh;

constexpr int32_t kItemPictureTriggerCode = -50;

// The slot's picture: a new meta mesh. Without a mesh to copy, one warning
// per name ("Unable to find mesh %s") and an empty meta mesh of that name.
// `param` is the picture triggers' second parameter (the owner troop or a
// caller's argument).
[[nodiscard]] std::unique_ptr<MetaMesh> create_item_picture_mesh(const script::ItemSlot& slot, float size,
                                                                 int64_t param);

// The picture's orientation by item type; head armour with flag bits 8..11
// at 15 and no picture mesh of its own is also turned face down.
[[nodiscard]] core::Position get_item_picture_frame(const script::ItemKind& item, bool has_picture_variation);
// Melee weapons shrink with their length: L / 1.6 + 0.3 within [0.5, 1]; others 1.
[[nodiscard]] float get_item_picture_scale(const script::ItemKind& item);

}  // namespace zyn::resources
