#pragma once
// The keyboard of an SDL2 window as the engine knows it: SDL's scan codes
// turned into the input layer's 256 scan codes (the numbering of the
// original keyboard device, by key position) and into the window messages'
// virtual key codes.

#include <cstdint>

namespace zyn::platform {

// The input layer's scan code of an SDL scan code; 0 for a key it has none for.
[[nodiscard]] int32_t input_scan_code(int32_t sdl_scancode);
// The virtual key code of an SDL key code; 0 for a key it has none for.
[[nodiscard]] uint32_t virtual_key_code(int32_t sdl_keycode);
// The SDL scan code of one of the input layer's scan codes; 0 (SDL's
// unknown key) for a code no key of the table has.
[[nodiscard]] int32_t sdl_scan_code(int32_t input_scan_code);

}  // namespace zyn::platform
