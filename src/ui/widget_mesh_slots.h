#pragma once
// What the kinds that show resource meshes share: copying a named mesh for
// a slot, and rescaling or recolouring the meshes of a few slots with the
// widget (buttons, sliders, combo boxes and overlays resize their images
// with their content scale).

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "core/math/vec2.h"
#include "core/text/engine_string.h"

namespace zyn::resources {
class Mesh;
}

namespace zyn::ui {

class Widget;

}  // namespace zyn::ui

namespace zyn::ui {

// The slots of a button's looks.
constexpr int32_t kButtonDownSlot = 3;
constexpr int32_t kButtonUpSlot = 4;
constexpr int32_t kButtonHighlightSlot = 5;

// A copy of the named resource mesh; a missing name is warned about once
// and takes the default mesh. Null only when the manager has no mesh at all.
[[nodiscard]] std::unique_ptr<resources::Mesh> copy_ui_mesh(const core::EngineString& name);

// Scales the meshes of the slots by (new x / old x, new y / old y, 1). A
// zero old component leaves that axis as it is (there is no ratio to take).
void rescale_slot_meshes(Widget& widget, std::initializer_list<int32_t> slots, core::Vec2 old_size,
                         core::Vec2 new_size);
// The low 24 bits of the slots' mesh colours, or their alpha byte.
void set_slot_meshes_rgb(Widget& widget, std::initializer_list<int32_t> slots, uint32_t rgb);
void set_slot_meshes_alpha(Widget& widget, std::initializer_list<int32_t> slots, uint32_t alpha);

}  // namespace zyn::ui
