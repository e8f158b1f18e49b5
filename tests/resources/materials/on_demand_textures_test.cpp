// On-demand textures: the full version read and made by the loader and
// creator steps, eviction on a fake clock, failed loads, and the two
// threads with flushing, cancelling and shutting down while loads are in
// flight.

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "dds_writer.h"
#include "platform/gfx/image_file.h"
#include "resources/materials/texture.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Drives textures through ondemand_state: 0 at rest, 1 once asked for, 2 once served. A call of
// get_frame or request_full_load queues a request in ondemand_requests, texture_loader_step moves
// it to ondemand_read, and texture_creator_step finishes it and sets the state. The first fixture
// lets a test call these steps by hand, so their order is fixed; the second starts the real
// threads, so its tests poll or take loaded_lock. Eviction gets its time as arguments or from
// clock values set by the test, so no test sleeps through a timeout.
constexpr uint64_t kTicksPerSecond = 100000;

std::string big_dds(uint32_t argb)
{
    // Nine levels are the whole chain for 256: 256, 128, 64 and so on down to 2 and 1.
    return write_dds(make_pattern_image(platform::PixelFormat::a8r8g8b8, 256, 256, 9, argb, argb, 0));
}

class OnDemandTextureTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        install_device();
        config::settings::graphics.iTextureQuality = 3;
    }
    void TearDown() override
    {
        // Comes before the base class tears down, so no loader or creator still works on the
        // manager by then. It also runs after tests that never started the threads.
        manager->stop_texture_threads();
        ResourceTest::TearDown();
    }

    // Textures "t0.dds" .. of 256 × 256 with nine levels, loaded small with
    // on-demand textures switched on (without the threads).
    std::vector<Texture*> add_textures(int32_t count)
    {
        std::string description;
        for (int32_t i = 0; i < count; ++i) {
            const std::string name = "t" + std::to_string(i) + ".dds";
            write_file("Textures/" + name, big_dds(0xFF000000u + static_cast<uint32_t>(i)));
            description += "texture " + name + "\n  flags 0\nend\n";
        }
        EXPECT_TRUE(read_brf(brf_bytes(description), "textures.brf"));
        // Has to be set before load_from_file, which otherwise loads the texture whole. Setting
        // the field directly starts no thread, so requests wait until a test serves them.
        manager->ondemand_enabled = true;
        std::vector<Texture*> made;
        // Takes in every texture the manager holds, so index i means "t" + i only on a manager
        // that had none before. Tests that call this in a loop reset the manager first.
        for (Texture* texture : manager->textures) {
            EXPECT_TRUE(texture->load_from_file());
            made.push_back(texture);
        }
        return made;
    }
    uint32_t width_of(platform::TextureId texture)
    {
        platform::TextureDesc desc;
        EXPECT_EQ(device().get_texture_desc(texture, desc), platform::GfxResult::ok);
        return desc.width;
    }
    // Serves every waiting request on this thread, as the two threads would.
    void serve_requests()
    {
        // The loader runs dry first because the creator only finishes what has been read. While a
        // frame is being drawn the creator step returns false, so the second loop would then end
        // with requests still waiting.
        while (manager->texture_loader_step()) {
        }
        while (manager->texture_creator_step(0)) {
        }
    }
};

TEST_F(OnDemandTextureTest, AFirstUseAsksForTheFullVersionWhichReplacesTheSmallOne)
{
    Texture& texture = *add_textures(1)[0];
    ASSERT_TRUE(texture.flags & kTextureOnDemand);
    const platform::TextureId small = texture.frames[0];
    // 256 halved seven times is 2, so the width alone tells the small version from the full one.
    EXPECT_EQ(width_of(small), 2u);

    // The call doesn't wait for the load: it queues the request and hands back the small version
    // for now.
    EXPECT_EQ(texture.get_frame(0.0f), small);
    EXPECT_EQ(texture.ondemand_state, 1);
    EXPECT_EQ(manager->ondemand_pending, 1);
    EXPECT_EQ(texture.get_frame(0.0f), small);  // asked for once only
    EXPECT_EQ(manager->ondemand_requests.size(), 1u);

    serve_requests();
    EXPECT_EQ(texture.ondemand_state, 2);
    EXPECT_EQ(manager->ondemand_pending, 0);
    ASSERT_NE(texture.full_texture, 0u);
    EXPECT_EQ(width_of(texture.full_texture), 256u);
    EXPECT_EQ(texture.get_frame(0.0f), texture.full_texture);
    EXPECT_EQ(manager->ondemand_loaded, std::vector<Texture*>{&texture});
}

TEST_F(OnDemandTextureTest, NewestRequestsAreServedFirst)
{
    std::vector<Texture*> textures = add_textures(3);
    for (Texture* texture : textures)
        texture->request_full_load();
    ASSERT_TRUE(manager->texture_loader_step());
    ASSERT_EQ(manager->ondemand_read.size(), 1u);
    EXPECT_EQ(manager->ondemand_read[0]->texture, textures[2]);
    ASSERT_TRUE(manager->texture_loader_step());
    // The loader has read t2 and then t1, and the creator also takes the newest first. So t1 is
    // finished while t2, though read earlier, stays at state 1.
    ASSERT_TRUE(manager->texture_creator_step(0));
    EXPECT_EQ(textures[1]->ondemand_state, 2);
    EXPECT_EQ(textures[2]->ondemand_state, 1);
}

TEST_F(OnDemandTextureTest, NothingIsCreatedWhileAFrameIsBeingDrawn)
{
    Texture& texture = *add_textures(1)[0];
    texture.request_full_load();
    ASSERT_TRUE(manager->texture_loader_step());
    manager->ondemand_frame_started();
    // The request is held back, not dropped: it keeps state 1, and the same step succeeds once the
    // frame is drawn.
    EXPECT_FALSE(manager->texture_creator_step(0));
    EXPECT_EQ(texture.ondemand_state, 1);
    manager->ondemand_frame_drawn();
    EXPECT_TRUE(manager->texture_creator_step(0));
    EXPECT_EQ(texture.ondemand_state, 2);
}

TEST_F(OnDemandTextureTest, AFullVersionUnusedForLongerThanTheTimeoutIsReleasedAtTheNextCheck)
{
    struct Case {
        const char* what;
        uint64_t used_seconds_ago;
        bool released;
    };
    const Case cases[] = {
        {"121 s ago", 121, true},
        {"119 s ago", 119, false},
        {"120 s ago, not past the timeout", 120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case also starts the time since the last check from zero, which
        // the 59 s and 2 s below rely on.
        reset_manager();
        Texture& texture = *add_textures(1)[0];
        texture.request_full_load();
        serve_requests();
        const uint64_t now = 1000 * kTicksPerSecond;
        texture.last_used = static_cast<int64_t>(now - c.used_seconds_ago * kTicksPerSecond);
        // One texture is below the threshold: only the force period (60 s) checks.
        manager->evict_ondemand_textures(59.0f, now);
        EXPECT_EQ(texture.ondemand_state, 2);
        // Elapsed time adds up over calls: 59 + 2 = 61 s passes the 60 s force period, where 59 s
        // alone did not.
        manager->evict_ondemand_textures(2.0f, now);
        EXPECT_EQ(texture.ondemand_state, c.released ? 0 : 2);
        EXPECT_EQ(texture.full_texture == 0u, c.released);
        EXPECT_EQ(manager->ondemand_loaded.size(), c.released ? 0u : 1u);
        // Comes last because get_frame on a released texture asks for the full version again and
        // would move the state from 0 to 1.
        EXPECT_EQ(texture.get_frame(0.0f), c.released ? texture.frames[0] : texture.full_texture.load());
    }
}

TEST_F(OnDemandTextureTest, TheCheckPeriodAppliesOnlyAboveTheThresholdAndTheForcePeriodAlways)
{
    config::settings::graphics.iOnDemandTextureCheckThreshold = 3;
    struct Case {
        int32_t loaded;
        float elapsed;  // seconds since the last check
        bool checked;
    };
    const Case cases[] = {
        {4, 10.5f, true},   // above the threshold, past the check period
        {3, 10.5f, false},  // at the threshold: waits for the force period
        {3, 60.5f, true},
        {4, 9.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loaded << " loaded, " << c.elapsed << " s");
        reset_manager();
        std::vector<Texture*> textures = add_textures(c.loaded);
        for (Texture* texture : textures)
            texture->request_full_load();
        serve_requests();
        // 500 s is far past the 120 s timeout, so whether the texture goes depends only on whether
        // the check ran.
        const uint64_t now = 500 * kTicksPerSecond;  // every texture last used at 0
        manager->evict_ondemand_textures(c.elapsed, now);
        EXPECT_EQ(textures[0]->ondemand_state, c.checked ? 0 : 2);
    }
}

TEST_F(OnDemandTextureTest, AFailedLoadIsWarnedOnceShowsTheSmallVersionAndIsTriedAgainLater)
{
    Texture& texture = *add_textures(1)[0];
    const platform::TextureId small = texture.frames[0];
    // Removed after the small version was loaded, so only the full load can fail.
    std::filesystem::remove("Textures/t0.dds");
    const uint64_t now = 1000 * kTicksPerSecond;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(texture.get_frame(0.0f), small);
        serve_requests();
        // State 2 with no full texture marks a failed load. It keeps get_frame from queueing the
        // same failing read every frame.
        EXPECT_EQ(texture.ondemand_state, 2);
        EXPECT_EQ(texture.full_texture, 0u);
        EXPECT_EQ(texture.get_frame(0.0f), small) << "the small version stays in use";
        EXPECT_EQ(texture.ondemand_state, 2) << "not asked for again at once";
        // Each round passes 61 s, just over the force period, and now moves from 1000 s to 1061 s.
        // The check puts the state back to 0, so the next get_frame asks again.
        manager->evict_ondemand_textures(61.0f, now + static_cast<uint64_t>(round) * 61 * kTicksPerSecond);
        EXPECT_EQ(texture.ondemand_state, 0) << "handed back for another try";
    }
    // The load failed in both rounds, yet each warning stands in the log once.
    EXPECT_EQ(logged("WARNING: Couldn't load \"Textures\\t0.dds\""), 1);
    EXPECT_EQ(logged("WARNING: Unable to load ondemand texture Textures\\t0.dds (80004005)"), 1);

    write_file("Textures/t0.dds", big_dds(0xFF112233));
    EXPECT_EQ(texture.get_frame(0.0f), small);
    serve_requests();
    ASSERT_NE(texture.full_texture, 0u);
    EXPECT_EQ(texture.get_frame(0.0f), texture.full_texture);
}

TEST_F(OnDemandTextureTest, TheConsoleReleaseLetsGoOfEveryFullVersion)
{
    std::vector<Texture*> textures = add_textures(2);
    for (Texture* texture : textures)
        texture->request_full_load();
    serve_requests();
    // Takes no time and no last use into account, unlike the eviction check.
    manager->release_ondemand_full_textures();
    EXPECT_TRUE(manager->ondemand_loaded.empty());
    for (Texture* texture : textures) {
        EXPECT_EQ(texture->ondemand_state, 0);
        EXPECT_EQ(texture->full_texture, 0u);
    }
}

TEST_F(OnDemandTextureTest, WithTheSwitchOffNoThreadStartsAndTexturesLoadWhole)
{
    config::settings::graphics.bOnDemandTextures = false;
    manager->start_texture_threads();
    EXPECT_FALSE(manager->ondemand_enabled);
    write_file("Textures/whole.dds", big_dds(0xFF445566));
    ASSERT_TRUE(read_brf(brf_bytes("texture whole.dds\n  flags 0\nend\n"), "whole.brf"));
    Texture& texture = *manager->textures.back();
    ASSERT_TRUE(texture.load_from_file());
    EXPECT_FALSE(texture.flags & kTextureOnDemand);
    EXPECT_EQ(width_of(texture.frames[0]), 256u);
}

// The threads: requests made while they run are served, and flushing,
// cancelling and ending the manager work while loads are in flight.
class OnDemandTextureThreadTest : public OnDemandTextureTest {
protected:
    std::vector<Texture*> start_with_textures(int32_t count)
    {
        // The small versions are loaded before the threads start, so the threads only ever meet
        // finished textures.
        std::vector<Texture*> textures = add_textures(count);
        config::settings::graphics.bOnDemandTextures = true;
        manager->start_texture_threads();
        EXPECT_TRUE(manager->ondemand_enabled);
        return textures;
    }
    static bool wait_until(const std::function<bool()>& done)
    {
        // Gives up after 5000 sleeps of at least 1 ms, about five seconds or more, so a stuck
        // thread fails the test instead of hanging it.
        for (int i = 0; i < 5000; ++i) {
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

TEST_F(OnDemandTextureThreadTest, TheThreadsServeRequestsBetweenFrames)
{
    std::vector<Texture*> textures = start_with_textures(8);
    for (Texture* texture : textures)
        (void)texture->get_frame(0.0f);
    ASSERT_TRUE(wait_until([&] { return manager->ondemand_pending == 0; }));
    for (Texture* texture : textures) {
        // A pending count of 0 is not taken as proof that each state is already set, so each is
        // waited for by itself.
        ASSERT_TRUE(wait_until([&] { return texture->ondemand_state == 2; }));
        EXPECT_NE(texture->get_frame(0.0f), texture->frames[0]);
    }
}

TEST_F(OnDemandTextureThreadTest, AFlushWhileLoadsAreInFlightLeavesEveryTextureFull)
{
    std::vector<Texture*> textures = start_with_textures(24);
    for (Texture* texture : textures)
        texture->request_full_load();
    manager->flush_ondemand_textures();
    EXPECT_EQ(manager->ondemand_pending, 0);
    EXPECT_TRUE(manager->ondemand_requests.empty());
    // A request the creator took before the flush is finished by it.
    for (Texture* texture : textures) {
        ASSERT_TRUE(wait_until([&] { return texture->ondemand_state == 2; }));
        EXPECT_NE(texture->full_texture, 0u);
    }
    // The threads are still running and share this list, so it is read under its lock.
    std::lock_guard<platform::CriticalSection> lock(manager->loaded_lock);
    EXPECT_EQ(manager->ondemand_loaded.size(), textures.size());
}

TEST_F(OnDemandTextureThreadTest, CancellingAndEndingWhileLoadsAreInFlightLeaveNothingBehind)
{
    // Counted before any texture is made, so the last comparison covers small and full versions
    // alike.
    const uint32_t objects_before = device().live_object_count();
    std::vector<Texture*> textures = start_with_textures(24);
    for (Texture* texture : textures)
        texture->request_full_load();
    manager->cancel_ondemand_textures();
    EXPECT_EQ(manager->ondemand_pending, 0);
    for (Texture* texture : textures)
        texture->release();
    // Asking again after the cancel gives the threads new work to be busy with when the manager is
    // reset.
    for (Texture* texture : textures)
        texture->request_full_load();
    // The manager goes while its threads may hold requests: they are ended
    // and joined before its locks, event and textures are destroyed.
    reset_manager();
    EXPECT_EQ(device().live_object_count(), objects_before);
}

// Through the renderer: a drawn frame sets the frame-drawn event and runs
// the eviction check on the application clock.
TEST_F(OnDemandTextureTest, ADrawnFrameRunsTheEvictionCheckOnTheApplicationClock)
{
    Texture& texture = *add_textures(1)[0];
    texture.request_full_load();
    serve_requests();
    // The clocks are global, so their values are saved here and put back before the checks,
    // leaving other tests unaffected.
    const uint64_t saved_ticks = core::clock_ticks[core::kApplicationClock];
    const float saved_delta = core::clock_delta[core::kApplicationClock];
    // 500 s exceeds the 120 s timeout and the 61 s delta exceeds the force period, so a single
    // frame both runs the check and releases the texture.
    core::clock_ticks[core::kApplicationClock] = 500 * kTicksPerSecond;
    core::clock_delta[core::kApplicationClock] = 61.0f;
    renderer().clear_render_lists();
    EXPECT_TRUE(renderer().render_frame());
    core::clock_ticks[core::kApplicationClock] = saved_ticks;
    core::clock_delta[core::kApplicationClock] = saved_delta;
    EXPECT_EQ(texture.ondemand_state, 0);
    EXPECT_TRUE(manager->frame_drawn_event.is_set());
}

}  // namespace

}  // namespace zyn::resources
