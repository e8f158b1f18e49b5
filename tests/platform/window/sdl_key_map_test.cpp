// The SDL2 window's keys as the input layer and the window messages number them.

#include "platform/window/sdl_key_map.h"

#include <SDL2/SDL_keyboard.h>

#include <gtest/gtest.h>

namespace zyn::platform {

namespace {

TEST(SdlKeyMap, ScanCodesFollowTheKeyPositions)
{
    struct Case {
        SDL_Scancode sdl;
        int32_t expected;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_LALT, 0x38},   {SDL_SCANCODE_RALT, 0xB8},     {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_F12, 0x58},    {SDL_SCANCODE_UNKNOWN, 0},     {SDL_SCANCODE_F24, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::input_scan_code(c.sdl), c.expected) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(platform::input_scan_code(-1), 0);
    EXPECT_EQ(platform::input_scan_code(SDL_NUM_SCANCODES), 0);
}

// A scripted key travels as the SDL key of its scan code and must come back
// as the same scan code; codes no key has give SDL's unknown key.
TEST(SdlKeyMap, EveryScanCodeOfAKeyTurnsIntoTheSdlKeyThatGivesItBack)
{
    int32_t keys = 0;
    for (int32_t code = 0; code <= 0xFF; ++code) {
        const int32_t sdl = platform::sdl_scan_code(code);
        if (sdl == SDL_SCANCODE_UNKNOWN)
            continue;
        ++keys;
        EXPECT_EQ(platform::input_scan_code(sdl), code) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
    }
    EXPECT_GT(keys, 100);
    EXPECT_EQ(platform::sdl_scan_code(0x11), SDL_SCANCODE_W);
    EXPECT_EQ(platform::sdl_scan_code(0x9D), SDL_SCANCODE_RCTRL);
    EXPECT_EQ(platform::sdl_scan_code(0), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(platform::sdl_scan_code(0x54), SDL_SCANCODE_UNKNOWN);
    EXPECT_EQ(platform::sdl_scan_code(256), SDL_SCANCODE_UNKNOWN);
}

TEST(SdlKeyMap, VirtualKeysAreTheUpperCaseCharactersAndNamedCodes)
{
    struct Case {
        SDL_Keycode sdl;
        uint32_t expected;
    };
    const Case cases[] = {{SDLK_a, 'A'},       {SDLK_z, 'Z'},      {SDLK_7, '7'},     {SDLK_F4, 0x73},
                          {SDLK_RETURN, 0x0D}, {SDLK_SPACE, 0x20}, {SDLK_LALT, 0x12}, {SDLK_VOLUMEUP, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::virtual_key_code(c.sdl), c.expected) << SDL_GetKeyName(c.sdl);
}

}  // namespace

}  // namespace zyn::platform
