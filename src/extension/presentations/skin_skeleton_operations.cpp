// An overlay's value, a scrollable area's bars, an overlay shown or hidden,
// a button's toggle flags, the choice of a presentation over the battle, a
// skin's last value and the three bone masks of a skeleton, for module
// scripts.

#include <cmath>
#include <cstddef>
#include <optional>

#include "extension/extension_families.h"
#include "operations/presentations/overlay_operands.h"
#include "resources/animation/skeleton.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_context.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/battle_window_state.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::extension {

namespace {

constexpr int32_t kBoneMaskBits = 64;
constexpr int32_t kMaskWordBits = 32;

enum class BoneMaskMode : int32_t { kClear = 0, kOnlyA = 1, kSetB = 2, kAll = 3 };
constexpr int32_t kBoneMaskModeCount = 4;

void set_bone(resources::BoneMask& mask, int32_t bone, bool on)
{
    uint32_t& word = bone < kMaskWordBits ? mask.low : mask.high;
    const uint32_t bit = 1u << (bone % kMaskWordBits);
    word = on ? word | bit : word & ~bit;
}

// The skeleton the string operand names; null after the message.
resources::Skeleton* named_skeleton(const script::OperationCall& call)
{
    std::optional<core::EngineString> name = operations::checked_text(call, 0);
    if (!name)
        return nullptr;
    resources::Skeleton* skeleton = resources::resource_manager().find_skeleton(*name);
    if (skeleton == nullptr)
        script::report_script_error("Failed to get skeleton model %s", name->c_str());
    return skeleton;
}

// 5200: skin, value.
void set_skin_value(script::OperationCall& call)
{
    if (!script::check_skin_id(call.ints[0]))
        return;
    resources::FaceParams& faces = resources::face_params();
    if (static_cast<size_t>(call.ints[0]) < faces.skins.size())
        faces.skins[static_cast<size_t>(call.ints[0])]->extra_values.back() = call.ints[1];
}

// 5201: skeleton name, bone 0..63, mode 0..3.
void set_skeleton_bone_masks(script::OperationCall& call)
{
    const int32_t bone = call.ints[1];
    const int32_t mode = call.ints[2];
    if (bone < 0 || bone >= kBoneMaskBits || mode < 0 || mode >= kBoneMaskModeCount)
        return;
    resources::Skeleton* skeleton = named_skeleton(call);
    if (skeleton == nullptr)
        return;
    switch (static_cast<BoneMaskMode>(mode)) {
    case BoneMaskMode::kClear:
        set_bone(skeleton->body_mask_a, bone, false);
        set_bone(skeleton->body_mask_b, bone, false);
        set_bone(skeleton->body_mask_c, bone, false);
        break;
    case BoneMaskMode::kOnlyA:
        set_bone(skeleton->body_mask_a, bone, true);
        set_bone(skeleton->body_mask_b, bone, false);
        set_bone(skeleton->body_mask_c, bone, false);
        break;
    case BoneMaskMode::kSetB:
        set_bone(skeleton->body_mask_b, bone, true);
        set_bone(skeleton->body_mask_c, bone, false);
        break;
    case BoneMaskMode::kAll:
        set_bone(skeleton->body_mask_a, bone, true);
        set_bone(skeleton->body_mask_b, bone, true);
        set_bone(skeleton->body_mask_c, bone, true);
        break;
    }
}

// 5202: skeleton name.
void clear_skeleton_bone_masks(script::OperationCall& call)
{
    if (resources::Skeleton* skeleton = named_skeleton(call)) {
        skeleton->body_mask_a = {};
        skeleton->body_mask_b = {};
        skeleton->body_mask_c = {};
    }
}

// Overlay kinds whose value is a float, and those whose value is an integer.
constexpr int32_t kFloatValueKinds[] = {2, 3};
constexpr int32_t kIntegerValueKinds[] = {5, 11, 12, 14};
constexpr int64_t kNoOverlayValue = -1;

template <size_t N>
bool is_one_of(int32_t kind, const int32_t (&kinds)[N])
{
    for (const int32_t listed : kinds) {
        if (listed == kind)
            return true;
    }
    return false;
}

// 4900: d, overlay.
void store_overlay_value(script::OperationCall& call)
{
    ui::Presentation* running = operations::presentation_with_overlay(call, 1);
    if (running == nullptr)
        return;
    const ui::Widget& overlay = *running->get_overlay(call.ints[1]);
    const int32_t kind = overlay.get_kind();
    if (is_one_of(kind, kFloatValueKinds))
        call.store(static_cast<int64_t>(std::lround(overlay.get_float_value())));
    else if (is_one_of(kind, kIntegerValueKinds))
        call.store(overlay.get_int_value());
    else
        call.store(kNoOverlayValue);
}

// The bar of a scrollable area the operands choose: the vertical one when
// asked for and present, else the horizontal one; null for another kind.
ui::ScrollBar* chosen_scroll_bar(ui::Widget& overlay, bool vertical)
{
    if (overlay.get_kind() != ui::ScrollPanel::kKind)
        return nullptr;
    auto& panel = static_cast<ui::ScrollPanel&>(overlay);
    return vertical && panel.bars[1] != nullptr ? panel.bars[1] : panel.bars[0];
}

// 4903: d, overlay, vertical.
void store_overlay_scroll_position(script::OperationCall& call)
{
    ui::Presentation* running = operations::presentation_with_overlay(call, 1);
    if (running == nullptr)
        return;
    const ui::ScrollBar* bar = chosen_scroll_bar(*running->get_overlay(call.ints[1]), call.values[2] != 0);
    const float fp = static_cast<float>(script::script_context().fixed_point_multiplier);
    call.store(bar != nullptr ? static_cast<int64_t>(std::lround(bar->get_float_value() * fp)) : kNoOverlayValue);
}

// 4904: overlay, vertical, position (fixed point).
void set_overlay_scroll_position(script::OperationCall& call)
{
    ui::Presentation* running = operations::presentation_with_overlay(call, 0);
    if (running == nullptr)
        return;
    ui::ScrollBar* bar = chosen_scroll_bar(*running->get_overlay(call.ints[0]), call.values[1] != 0);
    const float fp = static_cast<float>(script::script_context().fixed_point_multiplier);
    if (bar != nullptr)
        bar->set_float_value(static_cast<float>(call.values[2]) / fp);
}

// 4905: overlay, on.
void show_or_hide_overlay(script::OperationCall& call)
{
    if (ui::Presentation* running = operations::presentation_with_overlay(call, 0))
        running->set_overlay_visible(call.ints[0], call.values[1] != 0);
}

// 4901: presentation. One of the presentations over the battle becomes the
// one the overlay operations address.
void select_battle_presentation(script::OperationCall& call)
{
    call.condition = false;
    const int32_t id = call.ints[0];
    if (!script::check_presentation_id(id) || !ui::window_stack().is_on_top(ui::WindowId::battle))
        return;
    for (ui::Presentation* presentation : ui::battle_window_state().presentations) {
        if (presentation != nullptr && presentation->kind_id == id) {
            ui::set_running_presentation(presentation);
            call.condition = true;
            return;
        }
    }
}

// The button kinds (push, mesh and text buttons) whose two flags 4902 sets.
constexpr int32_t kFlaggedButtonKinds[] = {1, 9, 10};

// 4902: overlay, hidden, flag. A button's two flags are its toggle bits: a
// button not hidden toggles, and the flag makes it a radio button.
void set_overlay_button_flags(script::OperationCall& call)
{
    ui::Presentation* running = operations::presentation_with_overlay(call, 0);
    if (running == nullptr)
        return;
    ui::Widget& overlay = *running->get_overlay(call.ints[0]);
    if (!is_one_of(overlay.get_kind(), kFlaggedButtonKinds))
        return;
    auto& button = static_cast<ui::ImageButton&>(overlay);
    button.toggle_flags = (call.values[1] == 0 ? ui::kToggleButton : 0u) |
                          (call.values[2] != 0 ? ui::kToggleRadio : 0u);
}

constexpr operations::OperationEntry kSkinSkeletonOperationsTable[] = {
    {script::kOpStoreOverlayValue, store_overlay_value},
    {script::kOpStoreOverlayScrollPosition, store_overlay_scroll_position},
    {script::kOpSetOverlayScrollPosition, set_overlay_scroll_position},
    {script::kOpShowOrHideOverlay, show_or_hide_overlay},
    {script::kOpSelectBattlePresentation, select_battle_presentation},
    {script::kOpSetOverlayButtonFlags, set_overlay_button_flags},
    {script::kOpSetSkinValue, set_skin_value},
    {script::kOpSetSkeletonBoneMasks, set_skeleton_bone_masks},
    {script::kOpClearSkeletonBoneMasks, clear_skeleton_bone_masks},
};
static_assert(operations::entries_match(kSkinSkeletonOperationsTable, kSkinSkeletonOpcodes));

}  // namespace

std::span<const operations::OperationEntry> skin_skeleton_operations() { return kSkinSkeletonOperationsTable; }

}  // namespace zyn::extension
