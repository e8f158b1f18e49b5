// What scripts change on an overlay of the running presentation: its text,
// colours, size, place, value, bounds, visible area, mesh frame, items,
// visibility, focus, tooltip and container. Every overlay operand is
// checked against the running presentation's list first; a failed check
// reports itself and changes nothing.

#include <optional>

#include "core/math/position.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "operations/presentations/overlay_operands.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

namespace {

// Operand 0 is the overlay and operand 1 the string. The string is looked at only after the
// overlay has passed, so a call with both wrong fails on the overlay alone.
void set_overlay_text(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        if (std::optional<core::EngineString> text = checked_text(call, 1))
            running->set_overlay_text(call.ints[0], *text);
    }
}

void set_overlay_colour(script::OperationCall& call)
{
    // The cast keeps the bit pattern of a negative operand: -1 becomes 0xFFFFFFFF.
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_colour(call.ints[0], static_cast<uint32_t>(call.ints[1]));
}

void set_overlay_alpha(script::OperationCall& call)
{
    // As with the colour, the operand reaches the presentation whole, as an unsigned word.
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_alpha(call.ints[0], static_cast<uint32_t>(call.ints[1]));
}

void set_overlay_highlight_colour(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_highlight_colour(call.ints[0], static_cast<uint32_t>(call.ints[1]));
}

void set_overlay_highlight_alpha(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_highlight_alpha(call.ints[0], static_cast<uint32_t>(call.ints[1]));
}

void set_overlay_size(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        // The size is read from a position register rather than from two number operands; the
        // register's z and rotation play no part.
        if (std::optional<core::Vec2> size = register_xy(call, 1))
            running->set_overlay_size(call.ints[0], *size);
    }
}

void set_overlay_position(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        if (std::optional<core::Vec2> at = register_xy(call, 1))
            running->set_overlay_position(call.ints[0], *at);
    }
}

void set_overlay_value(script::OperationCall& call)
{
    // The value is passed on as a plain integer, unlike the bounds below, which are converted
    // first.
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_value(call.ints[0], call.ints[1]);
}

void set_overlay_bounds(script::OperationCall& call)
{
    // Both bounds go through from_fixed_point, so a script has to give them in fixed point, while
    // set_overlay_value takes its number as it is.
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_bounds(call.ints[0], from_fixed_point(call.ints[1]), from_fixed_point(call.ints[2]));
}

void set_overlay_area_size(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        if (std::optional<core::Vec2> area = register_xy(call, 1))
            running->set_overlay_area_size(call.ints[0], *area);
    }
}

void set_overlay_mesh_frame(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        // This needs the whole frame, rotation included, so it reads the register itself instead
        // of using register_xy, which would drop all but x and y. A null register leaves the mesh
        // frame unchanged.
        if (const core::Position* frame = get_position_register(call, 1))
            running->set_overlay_mesh_frame(call.ints[0], *frame);
    }
}

void add_overlay_item(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        // Each successful call makes one more add request; nothing here looks for an item with the
        // same text.
        if (std::optional<core::EngineString> text = checked_text(call, 1))
            running->add_overlay_item(call.ints[0], *text);
    }
}

void set_overlay_visible(script::OperationCall& call)
{
    // Any nonzero operand shows the overlay, and 0 hides it.
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->set_overlay_visible(call.ints[0], call.ints[1] != 0);
}

void focus_overlay(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        running->focus_overlay(call.ints[0]);
}

void set_overlay_tooltip(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0)) {
        if (std::optional<core::EngineString> text = checked_text(call, 1))
            running->set_overlay_tooltip(call.ints[0], *text);
    }
}

void move_overlay_to_container(script::OperationCall& call)
{
    ui::Presentation* running = presentation_with_overlay(call, 0);
    const int32_t target = call.ints[1];
    // A target of -1 skips the overlay check and is passed on unchanged; any other target must
    // pass it. The pointer is tested first, so the target is not checked when the overlay to be
    // moved has already failed.
    if (running && (target == -1 || check_overlay_id(target)))
        running->move_overlay_to_container(call.ints[0], target);
}

// Each row binds an opcode to its handler. A new setter needs a row here and a matching entry in
// kOverlaySetterOpcodes, or the assertion below can fail.
constexpr OperationEntry kOverlaySettersTable[] = {
    {script::kOpSetOverlayText, set_overlay_text},
    {script::kOpSetOverlayColour, set_overlay_colour},
    {script::kOpSetOverlayAlpha, set_overlay_alpha},
    {script::kOpSetOverlayHighlightColour, set_overlay_highlight_colour},
    {script::kOpSetOverlayHighlightAlpha, set_overlay_highlight_alpha},
    {script::kOpSetOverlaySize, set_overlay_size},
    {script::kOpSetOverlayPosition, set_overlay_position},
    {script::kOpSetOverlayValue, set_overlay_value},
    {script::kOpSetOverlayBounds, set_overlay_bounds},
    {script::kOpSetOverlayAreaSize, set_overlay_area_size},
    {script::kOpSetOverlayMeshFrame, set_overlay_mesh_frame},
    {script::kOpAddOverlayItem, add_overlay_item},
    {script::kOpSetOverlayVisible, set_overlay_visible},
    {script::kOpFocusOverlay, focus_overlay},
    {script::kOpSetOverlayTooltip, set_overlay_tooltip},
    {script::kOpMoveOverlayToContainer, move_overlay_to_container},
};
// Evaluated at build time, so a table that drifts from the opcode list stops the build instead of
// showing up in a running script.
static_assert(entries_match(kOverlaySettersTable, kOverlaySetterOpcodes));

}  // namespace

// The span views a table with static storage, so it stays valid for the whole run and owns
// nothing.
std::span<const OperationEntry> overlay_setter_operations() { return kOverlaySettersTable; }

}  // namespace zyn::operations
