// The renderer's frame on the recording device: which queued views are
// drawn and in which order, a view drawn on its own, and what a frame does
// with the queue and the batch pools afterwards.

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "core/math/light.h"
#include "graphics/render_device.h"
#include "resources/resource_fixture.h"
#include "resources/renderer/batch_lights.h"
#include "resources/renderer/scene_environment.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

namespace {

// This must be the number the renderer uses when it sets a view's depth bias. With another one,
// drawn_view_ids would find no matching calls and every order check would fail.
constexpr uint32_t kDepthBiasState = 195;

class RendererFrameTest : public ResourceTest {
protected:
    // The base fixture and the device come first. The lists are then cleared because the renderer
    // is reached through a shared accessor and may still hold what an earlier test queued.
    // Recording starts last, so the steps before it are not recorded.
    void SetUp() override
    {
        ResourceTest::SetUp();
        install_device();
        renderer().clear_render_lists();
        backend().record_calls(true);
    }
    // The queue holds plain pointers, so it is emptied before the base fixture takes down what it
    // set up.
    void TearDown() override
    {
        renderer().clear_render_lists();
        ResourceTest::TearDown();
    }

    // Each view is told apart by its depth bias, which the frame sets first
    // for every view it draws.
    static void mark(RenderView& view, float id) { view.depth_bias = id; }
    // Reads the order of the drawn views out of the recorded device calls. The recorder writes a
    // render state as its number and its value, and the value is the float's bit pattern as an
    // integer: a view marked 2 appears as "195 1073741824" and comes back as 2.0.
    std::vector<float> drawn_view_ids() const
    {
        std::vector<float> ids;
        const std::string prefix = std::to_string(kDepthBiasState) + " ";
        // The cast is needed because backend() cannot be called on a const fixture; the calls are
        // just read here.
        for (const platform::HeadlessCall& call : const_cast<RendererFrameTest*>(this)->backend().calls()) {
            // The prefix ends in a space, so a state whose number merely begins with the same
            // digits does not match.
            if (call.name != "set_render_state" || call.detail.rfind(prefix, 0) != 0)
                continue;
            const uint32_t bits = static_cast<uint32_t>(std::stoul(call.detail.substr(prefix.size())));
            float value;
            // The bits are copied, not converted: a numeric cast would turn 1073741824 into a huge
            // float instead of 2.
            std::memcpy(&value, &bits, sizeof value);
            ids.push_back(value);
        }
        return ids;
    }
};

TEST_F(RendererFrameTest, ViewsAreDrawnInQueueOrderFrontInsertedThenQueuedLast)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> flags;  // queued in this order, view i marked i + 1
        std::vector<float> drawn;
    };
    // The third case, step by step: view 1 is queued last, giving 1; view 2 goes to the front,
    // giving 2 1; view 3 goes to the end, giving 2 1 3; view 4 goes to the front, giving 4 2 1 3.
    const Case cases[] = {
        {"two at the front", {0, 0}, {2, 1}},
        {"queued last stays last", {0, 0, kViewQueueLast}, {2, 1, 3}},
        {"queued last first", {kViewQueueLast, 0, kViewQueueLast, 0}, {4, 2, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue keeps the addresses of the views. Holding each one through a unique_ptr keeps
        // its address fixed while the vector grows.
        std::vector<std::unique_ptr<RenderView>> views;
        for (size_t i = 0; i < c.flags.size(); ++i) {
            views.push_back(std::make_unique<RenderView>());
            views.back()->flags = c.flags[i];
            mark(*views.back(), static_cast<float>(i + 1));
            renderer().queue_view(views.back().get());
        }
        backend().clear_calls();
        EXPECT_TRUE(renderer().render_frame());
        EXPECT_EQ(drawn_view_ids(), c.drawn);
        // Clearing the lists also resets each view's queued mark. It has to happen before the
        // views are destroyed at the end of the case, while their marks can still be read.
        renderer().clear_render_lists();
        for (const auto& view : views)
            EXPECT_FALSE(view->queued);
    }
}

TEST_F(RendererFrameTest, SixtyFourQueuedViewsDrawSixtyThreeAndWarn)
{
    std::vector<std::unique_ptr<RenderView>> views;
    for (int i = 0; i < 64; ++i) {
        views.push_back(std::make_unique<RenderView>());
        // Queuing all of them last keeps the drawing order equal to the marks, so the view that is
        // left out is the one marked 64.
        views.back()->flags = kViewQueueLast;
        mark(*views.back(), static_cast<float>(i + 1));
        renderer().queue_view(views.back().get());
    }
    backend().clear_calls();
    // The counter may already hold drops from earlier frames, so only its increase is checked.
    const int64_t dropped_before = renderer().frame_stats().dropped_views;
    EXPECT_TRUE(renderer().render_frame());
    const std::vector<float> ids = drawn_view_ids();
    // This has to stop the test on a mismatch, since front() and back() on an empty vector are
    // undefined.
    ASSERT_EQ(ids.size(), 63u);
    EXPECT_EQ(ids.front(), 1.0f);
    EXPECT_EQ(ids.back(), 63.0f);
    EXPECT_EQ(logged_containing("64 render views were queued in one frame; only the first 63 are drawn"), 1);
    EXPECT_EQ(renderer().frame_stats().dropped_views, dropped_before + 1);
}

TEST_F(RendererFrameTest, AViewIsQueuedOnceAndNeverWhenDisabled)
{
    RenderView twice, disabled;
    disabled.enabled = false;
    renderer().queue_view(&twice);
    // The second call finds the view already marked as queued and adds nothing, so one frame
    // cannot draw it twice.
    renderer().queue_view(&twice);
    renderer().queue_view(&disabled);
    ASSERT_EQ(renderer().queued_views().size(), 1u);
    EXPECT_EQ(renderer().queued_views()[0], &twice);
    EXPECT_FALSE(disabled.queued);
}

TEST_F(RendererFrameTest, AnExplicitViewIsDrawnAloneAndTheQueueStays)
{
    RenderView queued, own;
    mark(queued, 1);
    mark(own, 2);
    renderer().queue_view(&queued);
    backend().clear_calls();
    // A view passed in directly bypasses the queue: it is drawn without being marked as queued,
    // and the waiting view is neither drawn nor removed.
    EXPECT_TRUE(renderer().render_frame(&own));
    EXPECT_EQ(drawn_view_ids(), std::vector<float>{2});
    ASSERT_EQ(renderer().queued_views().size(), 1u);
    EXPECT_TRUE(queued.queued);
    EXPECT_FALSE(own.queued);
}

TEST_F(RendererFrameTest, AFrameDrawsBetweenOneSceneBeginAndEnd)
{
    RenderView view;
    view.flags = kViewClearColor | kViewClearDepth;
    view.clear_color = 0xFF102030;
    renderer().queue_view(&view);
    backend().clear_calls();
    // The scene count runs on from earlier frames, so the check is for an increase of one.
    const int32_t scenes = backend().stats().scenes;
    EXPECT_TRUE(renderer().render_frame());
    EXPECT_EQ(backend().stats().scenes, scenes + 1);
    std::vector<std::string> names;
    for (const platform::HeadlessCall& call : backend().calls()) {
        // Only these three kinds of call are kept, so the states set in between do not affect the
        // expected order.
        if (call.name == "begin_scene" || call.name == "end_scene" || call.name == "clear")
            names.push_back(call.name + (call.detail.empty() ? "" : " " + call.detail));
    }
    // The frame's own colour clear first, then the view's clear of colour and depth.
    EXPECT_EQ(names, (std::vector<std::string>{"clear 1", "begin_scene", "clear 3", "end_scene"}));
}

TEST_F(RendererFrameTest, TheMainViewSwitchesAlphaToCoverageOnlyOnVendorHardware)
{
    // The setting is on in every case, so the vendor flags alone decide whether anything is
    // written.
    config::settings::graphics.bAlphaToCoverage = true;
    // Direct3D 9 has no render state of its own for alpha to coverage. Drivers take it through
    // unrelated states instead: NVIDIA through adaptive_tess_y, AMD through point_size. The test
    // therefore counts writes to those two.
    const std::string atoc = std::to_string(static_cast<uint32_t>(platform::RenderState::adaptive_tess_y)) + " ";
    const std::string a2m = std::to_string(static_cast<uint32_t>(platform::RenderState::point_size)) + " ";
    struct Case {
        const char* name;
        bool nvidia, amd;
        int32_t atoc_writes, a2m_writes;
    };
    const Case cases[] = {{"neither vendor", false, false, 0, 0},
                          {"NVIDIA", true, false, 1, 0},
                          {"AMD", false, true, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graphics::render_device().nvidia_alpha_to_coverage = c.nvidia;
        graphics::render_device().amd_alpha_to_coverage = c.amd;
        RenderView view;
        view.is_main_view = true;
        renderer().queue_view(&view);
        backend().clear_calls();
        EXPECT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
        int32_t atoc_writes = 0, a2m_writes = 0;
        for (const platform::HeadlessCall& call : backend().calls()) {
            if (call.name != "set_render_state")
                continue;
            atoc_writes += call.detail.rfind(atoc, 0) == 0 ? 1 : 0;
            a2m_writes += call.detail.rfind(a2m, 0) == 0 ? 1 : 0;
        }
        EXPECT_EQ(atoc_writes, c.atoc_writes);
        EXPECT_EQ(a2m_writes, c.a2m_writes);
    }
    graphics::render_device().nvidia_alpha_to_coverage = graphics::render_device().amd_alpha_to_coverage = false;
}

TEST_F(RendererFrameTest, ScenesWithTheSunTestFollowTheSunFromFrameToFrame)
{
    SceneEnvironment environment;
    environment.sun_test_enabled = true;
    core::Light sun;
    sun.kind = core::kLightDirectional;
    sun.direction = {0.0f, 0.0f, -1.0f, 0.0f};
    RenderView view;
    view.fog = &environment;
    view.lights = {&sun};
    // The application clock is global and is moved by hand below, so its value is kept here and
    // put back at the end.
    const uint64_t clock_before = core::clock_ticks[core::kApplicationClock];
    // Visibility starts at 0. The first frame adds nothing, and the next two add 0.1 x 3.5 each,
    // which gives 0.35 and then 0.7.
    for (int frame = 0; frame < 3; ++frame) {
        renderer().queue_view(&view);
        EXPECT_TRUE(renderer().render_frame());
        renderer().clear_render_lists();
        core::clock_ticks[core::kApplicationClock] += core::kClockTicksPerUnit / 10;  // a tenth of a second a frame
    }
    EXPECT_NEAR(view.sun_visibility, 0.7f, 1e-5f);  // the first frame has no time before it
    // The clock has moved another tenth since the last frame. With the test still on, the value
    // would rise to its limit of 1; staying at 0.7 shows that the scene's switch stops the update.
    environment.sun_test_enabled = false;
    renderer().queue_view(&view);
    EXPECT_TRUE(renderer().render_frame());
    EXPECT_NEAR(view.sun_visibility, 0.7f, 1e-5f);
    core::clock_ticks[core::kApplicationClock] = clock_before;
}

TEST_F(RendererFrameTest, ADestroyedQueuedViewLeavesTheQueue)
{
    {
        // The view is destroyed at the end of this block while still queued. Unless its destructor
        // takes it out, the queue would keep a pointer to a dead object.
        RenderView gone;
        renderer().queue_view(&gone);
        EXPECT_EQ(renderer().queued_views().size(), 1u);
    }
    EXPECT_TRUE(renderer().queued_views().empty());
}

}  // namespace

namespace {

TEST(BatchSortTest, OrdersBySortKeyThenRecordLikeAStableSort)
{
    // Few meshes (long runs of one key), many meshes with keys over all 32
    // bits (short runs, every digit of the radix sort), and keys that share
    // their low bits; sizes around the short runs.
    struct Keys {
        size_t meshes;
        uint32_t (*key)(size_t mesh);
    };
    // In the first set the five keys are 0, 4, 3, 2 and 1, so key order differs from mesh order.
    // In the third, forty meshes share four keys that differ only in their top bits, so ten
    // different meshes tie on each key. The last puts the largest 32-bit value beside 1 and 2,
    // which would sort wrongly if keys were compared as signed.
    const Keys key_sets[] = {
        {5, [](size_t i) { return static_cast<uint32_t>((i * 7919) % 5); }},
        {300, [](size_t i) { return static_cast<uint32_t>(i * 2654435761u); }},
        {40, [](size_t i) { return static_cast<uint32_t>((i % 4) << 28 | 0x7FF); }},
        {3, [](size_t i) { return i == 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(i); }},
    };
    for (const Keys& keys : key_sets) {
        for (const size_t count : {0u, 1u, 7u, 8u, 9u, 17u, 33u, 100u, 1000u, 5000u}) {
            SCOPED_TRACE(testing::Message() << keys.meshes << " meshes, " << count << " batches");
            std::vector<Mesh> meshes(keys.meshes);
            for (size_t i = 0; i < meshes.size(); ++i) {
                meshes[i].sort_key = keys.key(i);
                meshes[i].sort_key_valid = true;
            }
            // The records get their final size before any address is taken, so the pointers
            // collected below stay valid.
            std::vector<MeshBatch> records(count);
            std::vector<MeshBatch*> batches;
            // A fixed seed gives the same mix of meshes on every run, so a failure can be
            // repeated.
            uint32_t x = 12345;
            for (MeshBatch& record : records) {
                x = x * 1103515245 + 12345;
                // The upper bits choose the mesh because the low bits of this kind of generator
                // repeat after a short cycle.
                record.mesh = &meshes[(x >> 16) % meshes.size()];
                batches.push_back(&record);
            }
            // In record order (as a frame's pools hand records out) and reversed.
            for (const bool reversed : {false, true}) {
                std::vector<MeshBatch*> sorted = batches;
                if (reversed)
                    std::reverse(sorted.begin(), sorted.end());
                std::vector<MeshBatch*> expected = sorted;
                // The standard stable sort is the reference. It starts from the same arrangement
                // as sort_batches, so the two results must agree pointer by pointer, including
                // among batches with equal keys.
                std::stable_sort(expected.begin(), expected.end(), compare_batches);
                std::vector<BatchSortEntry> scratch;
                sort_batches(sorted, scratch);
                EXPECT_EQ(sorted, expected) << (reversed ? "reversed" : "in record order");
            }
        }
    }
}

}  // namespace

}  // namespace zyn::resources
