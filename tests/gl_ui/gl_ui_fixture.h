#pragma once
// The OpenGL UI tests' fixture: a copy of the game folder's core resources,
// effects, textures and font in the temporary game folder, the OpenGL
// device installed offscreen (EGL; the test is skipped, with the reason,
// where no EGL context can be made) at kWidth x kHeight, the renderer ready,
// the UI fonts loaded and the UI manager reset onto that screen; all of it
// put back afterwards. A test class may choose another screen size before
// its SetUp runs.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/math/vec3.h"
#include "platform/gfx/gfx_types.h"
#include "resource_fixture.h"

namespace zyn::scene {
class Scene;
}

namespace zyn::ui {

// A UI mesh of one colour for the tests' pictures: a quad of the size at the
// origin, in the core resources' matte material, or blended by alpha.
struct UiQuad {
    const char* name;
    float width, height;
    uint32_t argb;
    bool blended = false;
};
// The resource description of the quads (for ResourceTest::load_meshes_for_drawing).
std::string ui_quads_description(std::span<const UiQuad> quads);
// The largest difference of the two colours' red, green and blue.
int channel_distance(uint32_t a, uint32_t b);

class GlUiTest : public resources::ResourceTest {
public:
    static constexpr uint32_t kWidth = 256;   // pixels; the UI's screen space is 1 wide and 0.75 high:
    static constexpr uint32_t kHeight = 192;  // 256 pixels per unit on both axes
    static constexpr float kPixel = 1.0f / 256.0f;

protected:
    GlUiTest();
    ~GlUiTest() override;
    void SetUp() override;
    void TearDown() override;

    // The source tree's game folder.
    static std::string source_game_folder();

    // Frames drawn as the game draws them (the render calls' pass: the
    // frame's clear, the queued views, the present) on a back buffer of the
    // screen's size; put back in TearDown.
    void draw_as_the_game_does();
    // The UI submitted and one such frame drawn; the back buffer read back.
    std::vector<uint32_t> draw_game_frame();
    // One such frame, saved as <name>.png in the test's game folder and, when
    // ZYN2_UI_PICTURES names a folder, there too, for a person to look at.
    std::vector<uint32_t> draw_ui_picture(const std::string& name);
    // Pixels read back from a frame of the screen's size, saved as above.
    void save_ui_picture(const std::string& name, const std::vector<uint32_t>& pixels);
    // A scene lit by white ambient light alone, gone in TearDown; slabs of
    // one colour in the plane z, drawn with the material "matte".
    scene::Scene& make_scene();
    void add_slab(core::Vec3 corner, core::Vec3 size, uint32_t argb);

    uint32_t screen_width = kWidth;
    uint32_t screen_height = kHeight;
    std::unique_ptr<scene::Scene> scene;

private:
    bool m_game_frames = false;
    platform::SurfaceDesc m_saved_back_buffer;
};

}  // namespace zyn::ui
