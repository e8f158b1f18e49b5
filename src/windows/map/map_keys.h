#pragma once
// The keys the map's camera and clicks read: game keys by their fixed
// indices (the binding files address them by these numbers), raw scan codes
// and the input state's codes of the mouse buttons.

#include <cstdint>

#include "input/input_state.h"

namespace zyn::windows {

constexpr int32_t kMapKeyMoveForward = 69;
constexpr int32_t kMapKeyMoveBackward = 70;
constexpr int32_t kMapKeyMoveLeft = 71;
constexpr int32_t kMapKeyMoveRight = 72;

constexpr int32_t kMapRawLeftCtrl = 0x1D;
constexpr int32_t kMapRawLeftShift = 0x2A;
constexpr int32_t kMapRawRightCtrl = 0x9D;
constexpr int32_t kMapRawRightShift = 0x36;
constexpr int32_t kMapRawKeypad1 = 0x4F;
constexpr int32_t kMapRawKeypad3 = 0x51;

constexpr int32_t kMapLeftButton = input::InputState::kFirstMouseButtonCode;
constexpr int32_t kMapRightButton = input::InputState::kFirstMouseButtonCode + 1;

}  // namespace zyn::windows
