#pragma once
// The keyboard's scan codes the battle HUD reads directly (the raw key
// state of the input, not the game keys the player binds).

#include <cstdint>

namespace zyn::windows {

constexpr int32_t kRawKeyEscape = 0x01;
constexpr int32_t kRawKeyEnter = 0x1C;
constexpr int32_t kRawKeyLeftCtrl = 0x1D;
constexpr int32_t kRawKeyH = 0x23;
constexpr int32_t kRawKeyLeftShift = 0x2A;
constexpr int32_t kRawKeyLeftAlt = 0x38;
constexpr int32_t kRawKeyF3 = 0x3D;
constexpr int32_t kRawKeyF4 = 0x3E;
constexpr int32_t kRawKeyF5 = 0x3F;
constexpr int32_t kRawKeyF6 = 0x40;
constexpr int32_t kRawKeyF7 = 0x41;
constexpr int32_t kRawKeyF8 = 0x42;
constexpr int32_t kRawKeyF9 = 0x43;
constexpr int32_t kRawKeyF11 = 0x57;
constexpr int32_t kRawKeyKeypadEnter = 0x9C;
constexpr int32_t kRawKeyUp = 0xC8;
constexpr int32_t kRawKeyDown = 0xD0;

}  // namespace zyn::windows
