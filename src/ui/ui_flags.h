#pragma once
// The bit words widgets exchange: input and event flags (the argument of
// on_input and the bits of a widget's events), step flags (what a value
// step does), widget state bits and text flags (alignment and fitting, read
// by the widget and by the text layouts).

#include <cstdint>

namespace zyn::ui {

// Input and event flags.
constexpr uint32_t kInputMouseMove = 0x1;  // the mouse moved over the widget
constexpr uint32_t kInputMouseEnter = 0x2;
constexpr uint32_t kInputMouseLeave = 0x4;
constexpr uint32_t kInputLeftRelease = 0x8;
constexpr uint32_t kInputLeftPress = 0x10;
constexpr uint32_t kInputRightRelease = 0x20;
constexpr uint32_t kInputRightPress = 0x40;
constexpr uint32_t kInputMiddleRelease = 0x80;
constexpr uint32_t kInputMiddlePress = 0x100;
constexpr uint32_t kInputLeftDoubleClick = 0x200;  // a second press within 0.4 s (the UI manager)
constexpr uint32_t kInputRightDoubleClick = 0x400;
constexpr uint32_t kInputMiddleDoubleClick = 0x800;
constexpr uint32_t kInputCharacterTyped = 0x1000;  // read from the UI manager's typed_char
constexpr uint32_t kEventActivated = 0x10000;      // a value changed or a button was activated
constexpr uint32_t kInputBroadcast = 0x20000;      // to every child (the top level closes)
constexpr uint32_t kEventDoublePress = 0x40000;    // pressed twice within 0.4 s (the widget itself)
constexpr uint32_t kInputHoverFlags = kInputMouseMove | kInputMouseEnter | kInputMouseLeave;

// Step flags.
constexpr uint32_t kStepIncrement = 1;
constexpr uint32_t kStepDecrement = 2;    // only without kStepIncrement
constexpr uint32_t kStepCloseTop = 4;     // the UI manager closes the topmost top-level widget
constexpr uint32_t kStepReportChild = 8;  // containers: the activated child's index to the linked widget

// Widget state bits.
constexpr uint32_t kStateHidden = 1;
constexpr uint32_t kStateDisabled = 2;

// Text flags.
constexpr uint32_t kTextAutoOffset = 0x1;       // set_text places the text vertically
constexpr uint32_t kTextScaleFromHeight = 0x2;  // set_text takes the scale from the height; the layout does not shrink
constexpr uint32_t kTextRight = 0x8;
constexpr uint32_t kTextCentred = 0x10;           // before kTextRight
constexpr uint32_t kTextWrap = 0x100;             // no shrink-to-fit: long texts wrap at words
constexpr uint32_t kTextFitExtent = 0x200;        // the extent follows the text; left-aligned without kTextWrap
constexpr uint32_t kTextWideLines = 0x800;        // line advance x 1.2
constexpr uint32_t kTextVerticalCentre = 0x1000;  // the anchor is the vertical centre
constexpr uint32_t kTextSingleLine = 0x4000;      // no line breaks; overflow shifts left
constexpr uint32_t kTextOutline = 0x10000;        // the outlined font material and its margins
constexpr uint32_t kDefaultTextFlags = kTextAutoOffset | kTextCentred;

// The colour argument that means "the default colour" (white, tinted by the mesh).
constexpr uint32_t kDefaultTextColor = 0xFFFFFFFF;

}  // namespace zyn::ui
