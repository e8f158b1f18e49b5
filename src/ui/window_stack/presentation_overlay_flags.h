#pragma once
// The text flags a presentation's overlay factories give their widgets. A
// script passes alignment and spacing bits; the text and button overlays
// keep those of their masks, every text fits its extent to the text, and
// the texts that wrap do so unless the script (the text overlay's operand)
// or the presentation's record (the image factories) asks for single lines.
// The text overlay's operand also asks for scroll bars around the text.

#include <cstdint>

#include "script/records/presentation_kind.h"
#include "ui/ui_flags.h"

namespace zyn::ui {

// Operand bits of the text overlay.
constexpr uint32_t kOverlayVerticalBarNew = 0x2000;
constexpr uint32_t kOverlaySingleLine = 0x8000;
constexpr uint32_t kOverlayVerticalBarInGame = 0x20000;
constexpr uint32_t kOverlayHorizontalBarNew = 0x40000;
constexpr uint32_t kOverlayHorizontalBarInGame = 0x80000;
constexpr uint32_t kOverlayVerticalBars = kOverlayVerticalBarNew | kOverlayVerticalBarInGame;
constexpr uint32_t kOverlayHorizontalBars = kOverlayHorizontalBarNew | kOverlayHorizontalBarInGame;
constexpr uint32_t kOverlayAnyScrollBar = kOverlayVerticalBars | kOverlayHorizontalBars;

// The operand bits each factory passes through to the widget.
constexpr uint32_t kTextOverlayFlagMask = 0xfb81c;
constexpr uint32_t kButtonOverlayFlagMask = 0x181c;

[[nodiscard]] constexpr uint32_t text_overlay_text_flags(uint32_t operand)
{
    const uint32_t flags = (operand & kTextOverlayFlagMask) | kTextFitExtent;
    return (operand & kOverlaySingleLine) != 0 ? flags : flags | kTextWrap;
}

[[nodiscard]] constexpr uint32_t button_overlay_text_flags(uint32_t operand)
{
    return (operand & kButtonOverlayFlagMask) | kTextFitExtent;
}

// The mesh, image-button, check-box, tableau and item-mesh overlays.
[[nodiscard]] constexpr uint32_t image_overlay_text_flags(int32_t presentation_flags)
{
    return (presentation_flags & script::kPresentationNoWrapText) != 0 ? kTextFitExtent : kTextFitExtent | kTextWrap;
}

}  // namespace zyn::ui
