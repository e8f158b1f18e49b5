// Timed changes of an overlay of the running presentation: from its
// current colour, alpha, size or place to the operand's over a time in
// milliseconds. Each keeps the presentation running until a second after
// the animation ends.

#include <optional>

#include "operations/operation_families.h"
#include "operations/presentations/overlay_operands.h"
#include "ui/window_stack/presentation.h"

namespace zyn::operations {

namespace {

// The value forms: an overlay, a time and a colour or alpha word.
using WordAnimation = void (ui::Presentation::*)(int32_t, float, uint32_t);
// The register forms: an overlay, a time and a position register's (x, y).
using PointAnimation = void (ui::Presentation::*)(int32_t, float, core::Vec2);

template <WordAnimation animate>
void animate_word(script::OperationCall& call)
{
    if (ui::Presentation* running = presentation_with_overlay(call, 0))
        (running->*animate)(call.ints[0], milliseconds_to_seconds(call.ints[1]), static_cast<uint32_t>(call.ints[2]));
}

template <PointAnimation animate>
void animate_point(script::OperationCall& call)
{
    ui::Presentation* running = presentation_with_overlay(call, 0);
    if (!running)
        return;
    if (std::optional<core::Vec2> target = register_xy(call, 2))
        (running->*animate)(call.ints[0], milliseconds_to_seconds(call.ints[1]), *target);
}

constexpr OperationEntry kOverlayAnimationsTable[] = {
    {script::kOpAnimateOverlayColour, animate_word<&ui::Presentation::animate_overlay_colour>},
    {script::kOpAnimateOverlayAlpha, animate_word<&ui::Presentation::animate_overlay_alpha>},
    {script::kOpAnimateOverlayHighlightColour, animate_word<&ui::Presentation::animate_overlay_highlight_colour>},
    {script::kOpAnimateOverlayHighlightAlpha, animate_word<&ui::Presentation::animate_overlay_highlight_alpha>},
    {script::kOpAnimateOverlaySize, animate_point<&ui::Presentation::animate_overlay_size>},
    {script::kOpAnimateOverlayPosition, animate_point<&ui::Presentation::animate_overlay_position>},
};
static_assert(entries_match(kOverlayAnimationsTable, kOverlayAnimationOpcodes));

}  // namespace

std::span<const OperationEntry> overlay_animation_operations() { return kOverlayAnimationsTable; }

}  // namespace zyn::operations
