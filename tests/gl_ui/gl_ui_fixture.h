#pragma once
// The OpenGL UI tests' fixture: a copy of the game folder's core resources,
// effects, textures and font in the temporary game folder, the OpenGL
// device installed offscreen (EGL; the test is skipped, with the reason,
// where no EGL context can be made) at kWidth x kHeight, the renderer ready,
// the UI fonts loaded and the UI manager reset onto that screen; all of it
// put back afterwards.

#include <cstdint>
#include <string>

#include "resource_fixture.h"

class GlUiTest : public ResourceTest {
public:
    static constexpr uint32_t kWidth = 256;   // pixels; the UI's screen space is 1 wide and 0.75 high:
    static constexpr uint32_t kHeight = 192;  // 256 pixels per unit on both axes
    static constexpr float kPixel = 1.0f / 256.0f;

protected:
    void SetUp() override;
    void TearDown() override;

    // The source tree's game folder.
    static std::string source_game_folder();
};
