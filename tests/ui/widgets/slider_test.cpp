// Sliders driven through the UI manager's frame: a press on the handle keeps
// the value and the drag keeps the handle under the mouse; a press on the
// track jumps there; dragging past the ends clamps. And the progress
// overlay's bar along its axis.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/ui_frame_fixture.h"
#include "ui/widget_container.h"
#include "ui/widgets/progress_overlay.h"
#include "ui/widgets/slider.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kSliderTolerance = 1e-5f;
const core::Vec2 kSliderAt{0.2f, 0.3f};
constexpr float kLength = 0.4f;
constexpr float kMargin = 0.008f;
constexpr float kTravel = kLength - 2.0f * kMargin;
constexpr float kY = 0.32f;  // inside the slider

// A horizontal slider at kSliderAt, kLength long, from 0 to 1 at 0.5: the
// handle's centre at x = 0.4.
class SliderTest : public UiFrameTest {
protected:
    Slider& add_slider()
    {
        auto made = std::make_unique<Slider>();
        made->set_position(kSliderAt);
        made->set_extent(core::Vec2(kLength, 0.05f));
        made->float_value = 0.5f;
        return static_cast<Slider&>(add_root().add_child(std::move(made)));
    }
};

float value_at(float x) { return (x - kSliderAt.x - kMargin) / kTravel; }

TEST_F(SliderTest, APressOnTheHandleKeepsTheValueAndTheDragFollowsTheMouse)
{
    enum class Act { none, press, release };
    struct Step {
        float x;
        Act act;
        float value;
        bool activated;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"on the handle's centre",
         {{0.4f, Act::press, 0.5f, false},
          {0.5f, Act::none, 0.5f + 0.1f / kTravel, true},
          {0.5f, Act::release, 0.5f + 0.1f / kTravel, true}}},
        // Caught off centre, the handle stays that far from the mouse.
        {"on the handle's edge",
         {{0.41f, Act::press, 0.5f, false},
          {0.45f, Act::none, 0.5f + 0.04f / kTravel, true},
          {0.45f, Act::release, 0.5f + 0.04f / kTravel, true}}},
        {"on the track left of the handle",
         {{0.25f, Act::press, value_at(0.25f), true},
          {0.3f, Act::none, value_at(0.3f), true},
          {0.3f, Act::release, value_at(0.3f), true}}},
        {"dragged past the right end",
         {{0.4f, Act::press, 0.5f, false}, {0.9f, Act::none, 1.0f, true}, {0.9f, Act::release, 1.0f, true}}},
        {"dragged past the left end",
         {{0.4f, Act::press, 0.5f, false}, {0.05f, Act::none, 0.0f, true}, {0.05f, Act::release, 0.0f, true}}},
    };
    for (const Case& c : cases) {
        ui_manager().reset();
        Slider& slider = add_slider();
        move_mouse(core::Vec2(0.7f, 0.6f));  // away, so that the press frame brings the mouse in
        frame();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            move_mouse(core::Vec2(step.x, kY));
            if (step.act == Act::press)
                press();
            else if (step.act == Act::release)
                release();
            frame();
            EXPECT_NEAR(slider.get_float_value(), step.value, kSliderTolerance) << c.name << ", step " << i;
            EXPECT_EQ(slider.take_event(kEventActivated), step.activated) << c.name << ", step " << i;
        }
        EXPECT_EQ(slider.dragging, 0) << c.name;
        EXPECT_EQ(ui_manager().focus, nullptr) << c.name;
    }
}

// The handle's mesh is drawn at the value's place along the track.
TEST_F(SliderTest, TheHandleIsDrawnAtTheValue)
{
    Slider& slider = add_slider();
    slider.set_mesh(0, make_quad_mesh(kLength, 0.05f));
    slider.set_mesh(4, make_quad_mesh(0.01f, 0.05f));
    slider.float_value = 0.25f;
    resources::RenderView view;
    float depth = 0.0f;
    slider.render(view, depth, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
    const std::vector<Submitted> queued = submitted_to(view);
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_NEAR(queued[1].x, kSliderAt.x + kMargin + 0.25f * kTravel, kSliderTolerance);
}

// The bar's length along its axis: (1 - 2 margin / width) x fraction + margin / width of its full length.
TEST_F(SliderTest, AProgressOverlayStretchesItsBarByTheValue)
{
    struct Case {
        float value;
        float alpha;
    };
    for (const Case& c : {Case{0.5f, 255.0f}, Case{1.0f, 128.0f}, Case{0.0f, 255.0f}}) {
        ui_manager().reset();
        auto made = std::make_unique<ProgressOverlay>();
        resources::Mesh* template_mesh = nullptr;
        std::unique_ptr<resources::Mesh> bar = make_quad_mesh(1.0f, 0.02f);
        template_mesh = bar.get();
        made->bar_mesh = template_mesh;
        made->set_extent(core::Vec2(0.25f, 0.02f));
        ProgressOverlay& overlay = static_cast<ProgressOverlay&>(add_root().add_child(std::move(made)));
        EXPECT_EQ(overlay.get_kind(), 3);
        overlay.set_alpha(static_cast<uint32_t>(c.alpha));
        overlay.float_value = c.value;
        const float end = overlay.margin / 0.25f;
        const float expected = (1.0f - 2.0f * end) * c.value + end;
        resources::RenderView view;
        float depth = 0.0f;
        overlay.render(view, depth, core::Vec2(0.0f, 0.0f), core::Vec2(1.0f, 0.75f));
        const resources::Mesh* drawn = overlay.mesh(3);
        ASSERT_NE(drawn, nullptr);
        core::Vec3 min, max;
        drawn->get_bounding_box(min, max);
        EXPECT_NEAR(max.x - min.x, expected, kSliderTolerance) << c.value;
        EXPECT_NEAR(max.y - min.y, 0.02f, kSliderTolerance) << c.value;
        EXPECT_EQ(drawn->color >> 24, static_cast<uint32_t>(c.alpha)) << c.value;
    }
}

}  // namespace

}  // namespace zyn::ui
