// Image buttons driven through the UI manager's frame: a push button fires on
// a release over itself and a press that leaves it is cancelled; toggles flip
// on the press, radio-style ones stay on; the looks each state shows; and the
// mesh button's and text button's sizes.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/image_button.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

const core::Vec2 kButtonAt{0.4f, 0.3f};
const core::Vec2 kButtonExtent{0.2f, 0.1f};
const core::Vec2 kInside{0.5f, 0.35f};
const core::Vec2 kOutside{0.8f, 0.6f};

// One frame of a sequence: where the mouse is and what the left button does.
enum class Act { none, press, release };
struct Step {
    core::Vec2 mouse;
    Act act;
    bool activated;  // kEventActivated raised in this frame
    bool down_look;  // the down mesh shows after it
};

class ImageButtonTest : public UiFrameTest {
protected:
    ImageButton& add_button(uint32_t toggle_flags = 0)
    {
        auto made = std::make_unique<ImageButton>();
        made->toggle_flags = toggle_flags;
        made->set_position(kButtonAt);
        made->set_extent(kButtonExtent);
        made->set_mesh(kButtonUpSlot, make_quad_mesh(0.2f, 0.1f));
        made->set_mesh(kButtonDownSlot, make_quad_mesh(0.2f, 0.1f));
        made->set_mesh(kButtonHighlightSlot, make_quad_mesh(0.2f, 0.1f));
        return static_cast<ImageButton&>(add_root().add_child(std::move(made)));
    }

    // Plays the steps and checks each frame's event and look.
    static void play(ImageButton& button, const std::vector<Step>& steps, const char* name)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            move_mouse(step.mouse);
            if (step.act == Act::press)
                press();
            else if (step.act == Act::release)
                release();
            frame();
            EXPECT_EQ(button.take_event(kEventActivated), step.activated) << name << ", step " << i;
            EXPECT_EQ(shows(button, kButtonDownSlot), step.down_look) << name << ", step " << i;
            EXPECT_EQ(shows(button, kButtonUpSlot), !step.down_look && !button.mouse_over) << name << ", step " << i;
        }
    }

    // Whether the slot's mesh is queued when the button is drawn.
    static bool shows(Widget& widget, int32_t slot)
    {
        resources::RenderView view;
        float depth = 0.0f;
        widget.render(view, depth, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
        for (const Submitted& queued : submitted_to(view)) {
            if (queued.mesh == widget.mesh(slot))
                return true;
        }
        return false;
    }
};

TEST_F(ImageButtonTest, APushButtonFiresOnlyOnAReleaseOverItselfAfterAPressOnIt)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"press and release on it", {{kInside, Act::press, false, true}, {kInside, Act::release, true, false}}},
        {"press, move out, release outside",
         {{kInside, Act::press, false, true},
          {kOutside, Act::none, false, false},
          {kOutside, Act::release, false, false}}},
        {"press, out and back in, release on it",
         {{kInside, Act::press, false, true},
          {kOutside, Act::none, false, false},
          {kInside, Act::none, false, false},
          {kInside, Act::release, false, false}}},
        {"press outside, release on it", {{kOutside, Act::press, false, false}, {kInside, Act::release, false, false}}},
    };
    for (const Case& c : cases) {
        ui_manager().reset();
        ImageButton& button = add_button();
        play(button, c.steps, c.name);
    }
}

TEST_F(ImageButtonTest, ATogglePressFlipsItAndARadioToggleThatIsOnStaysOn)
{
    struct Case {
        const char* name;
        uint32_t toggle_flags;
        int32_t start;
        std::vector<Step> steps;  // press and release in turn, always on the button
        std::vector<int32_t> values;
    };
    const Case cases[] = {
        {"toggle",
         kToggleButton,
         0,
         {{kInside, Act::press, true, true},
          {kInside, Act::release, false, true},
          {kInside, Act::press, true, false},
          {kInside, Act::release, false, false}},
         {1, 1, 0, 0}},
        {"radio toggle, on",
         kToggleButton | kToggleRadio,
         1,
         {{kInside, Act::press, false, true}, {kInside, Act::release, false, true}},
         {1, 1}},
        {"radio toggle, off",
         kToggleButton | kToggleRadio,
         0,
         {{kInside, Act::press, true, true}, {kInside, Act::release, false, true}, {kInside, Act::press, false, true}},
         {1, 1, 1}},
    };
    for (const Case& c : cases) {
        ui_manager().reset();
        ImageButton& button = add_button(c.toggle_flags);
        button.set_int_value(c.start);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            play(button, {c.steps[i]}, c.name);
            EXPECT_EQ(button.get_int_value(), c.values[i]) << c.name << ", step " << i;
        }
    }
}

TEST_F(ImageButtonTest, TheHighlightShowsWhileHoveringAndHidingOrDisablingForgetsIt)
{
    for (bool hide : {true, false}) {
        ui_manager().reset();
        ImageButton& button = add_button();
        move_mouse(kInside);
        frame();
        ASSERT_TRUE(button.mouse_over);
        EXPECT_TRUE(shows(button, kButtonHighlightSlot));
        EXPECT_FALSE(shows(button, kButtonUpSlot));
        if (hide)
            button.hide();
        else
            button.disable();
        EXPECT_FALSE(button.mouse_over);
    }
}

// The meshes follow the size by its ratio; the same size again changes nothing.
TEST_F(ImageButtonTest, AMeshButtonScalesItsMeshesByTheSizeRatio)
{
    auto made = std::make_unique<MeshButton>();
    made->set_mesh(kButtonUpSlot, make_quad_mesh(0.1f, 0.05f));
    made->set_mesh(kButtonDownSlot, make_quad_mesh(0.1f, 0.05f));
    MeshButton& button = static_cast<MeshButton&>(add_root().add_child(std::move(made)));
    EXPECT_EQ(button.get_kind(), 9);
    for (int pass = 0; pass < 2; ++pass) {
        button.set_size(core::Vec2(2.0f, 3.0f));
        EXPECT_NEAR(button.extent_max.x, 0.2f, 1e-6f) << pass;
        EXPECT_NEAR(button.extent_max.y, 0.15f, 1e-6f) << pass;
    }
    button.set_color_rgb(0x123456);
    button.set_alpha(0x80);
    EXPECT_EQ(button.mesh(kButtonUpSlot)->color, 0x80123456u);
    EXPECT_EQ(button.mesh(kButtonDownSlot)->color, 0x80123456u);
    EXPECT_EQ(button.color, 0x80123456u);

    // A presentation's mesh overlay does the same with its image.
    auto overlay_made = std::make_unique<MeshOverlay>();
    overlay_made->set_mesh(0, make_quad_mesh(0.1f, 0.05f));
    MeshOverlay& overlay = static_cast<MeshOverlay&>(add_root().add_child(std::move(overlay_made)));
    overlay.set_size(core::Vec2(0.5f, 2.0f));
    EXPECT_NEAR(overlay.extent_max.x, 0.05f, 1e-6f);
    EXPECT_NEAR(overlay.extent_max.y, 0.1f, 1e-6f);
    overlay.set_alpha(0x40);
    EXPECT_EQ(overlay.mesh(0)->color >> 24, 0x40u);
}

// The fixture font's glyphs are as wide as the text scale (measured 0.1 %
// wide): five letters at 0.65 x 0.04 take 0.13013; a face of 0.2 less its
// border (0.04 x 0.085 / 0.072) leaves about 0.1528, so they fit; ten
// letters do not and shrink to fit.
TEST_F(ImageButtonTest, ATextButtonShrinksATextTooWideForItsFace)
{
    struct Case {
        const char* text;
        int32_t compact;
        float scale;
    };
    const float room = 0.2f - 0.04f * 0.085f / 0.072f;
    const float five = 5.0f * 0.026f * 1.001f;
    const Case cases[] = {
        {"abcde", 0, 0.026f},
        {"abcdeabcde", 0, 0.026f * room / (2.0f * five)},
        {"abcde", 1, 0.026f * (0.58f * 0.2f) / five},
    };
    for (const Case& c : cases) {
        auto made = std::make_unique<TextButton>();
        made->compact_text = c.compact;
        made->set_extent(core::Vec2(0.2f, 0.04f));
        TextButton& button = static_cast<TextButton&>(add_root().add_child(std::move(made)));
        button.set_text(core::EngineString(c.text));
        EXPECT_NEAR(button.text_scale.x, c.scale, 1e-5f) << c.text;
        EXPECT_NEAR(button.text_offset.y, 0.02f - 0.3f * c.scale, 1e-6f) << c.text;
    }
}

}  // namespace

}  // namespace zyn::ui
