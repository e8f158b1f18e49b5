// The sun's shadow map: its size against the device's limit, targets the
// device refuses tried again at half the size, the passes rendered from the
// scene's casters, and the processor-side samples of the map's copy.

#include <cstring>

#include <gtest/gtest.h>

#include "config/campaign_settings.h"
#include "graphics/render_device.h"
#include "resources/materials/material.h"
#include "resources/materials/texture.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Records what the mapper asks of a scene: set_shadow_map and render_to_shadow_view store their
// arguments in public fields, which the tests compare after recreate(). Nothing is drawn, so pass
// order and camera are checked, not a rendered picture.
class FakeShadowScene final : public ShadowCasterScene {
public:
    SunShadowData& sun_shadow() override { return data; }
    void set_shadow_map(Texture* texture, bool ready) override
    {
        shadow_texture = texture;
        shadow_ready = ready;
    }
    core::Vec3 sun_direction() const override { return {0.0f, 0.0f, 1.0f}; }
    float distance_factor() const override { return factor; }
    void set_distance_factor(float value) override { factor = value; }
    void render_to_shadow_view(RenderView&, int32_t pass) override
    {
        passes.push_back(pass);
        // Noted during the pass, because the mapper puts the old factor back afterwards and a
        // later read would show 1 again.
        factors_seen.push_back(factor);
    }

    SunShadowData data;
    Texture* shadow_texture = nullptr;
    bool shadow_ready = false;
    float factor = 1.0f;
    std::vector<int32_t> passes;
    std::vector<float> factors_seen;
};

class ShadowMapTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_saved_shadow = config::settings::shadow_map;
        m_saved_flora = config::settings::flora;
        config::settings::shadow_map.iShadowMapNumPasses = 2;
    }
    void TearDown() override
    {
        // The base TearDown destroys the manager and then the device, so the mapper releases its
        // targets first and the base call stays last.
        shadow_mapper().release();
        // The mapper was given the address of m_scene, which dies with this fixture.
        forget_shadow_scene(m_scene);
        shadow_mapper().size = 0;
        shadow_mapper().view.reset();
        config::settings::shadow_map = m_saved_shadow;
        config::settings::flora = m_saved_flora;
        ResourceTest::TearDown();
    }
    // Casters within (-10, -10, -10) .. (10, 10, 10), the sun straight above.
    void collect_bounds()
    {
        // The box goes straight into the scene's shared data, between begin and finish, instead of
        // being gathered from casters.
        shadow_bounds_begin(m_scene);
        m_scene.data.bounds_min = {-10.0f, -10.0f, -10.0f};
        m_scene.data.bounds_max = {10.0f, 10.0f, 10.0f};
        shadow_bounds_finish(m_scene);
        shadow_mapper().scene = &m_scene;
    }
    void install(platform::HeadlessGraphicsProfile profile)
    {
        install_device(true, std::move(profile));
        // Both calls work on the program's device, so install_device has to come first.
        graphics::render_device().init_after_create();
        renderer().create_vertex_declarations();
    }

    FakeShadowScene m_scene;
    config::settings::ShadowMapSettings m_saved_shadow;
    config::settings::FloraSettings m_saved_flora;
};

TEST_F(ShadowMapTest, TheSizeIsTheSettingWithinTheDevicesLimit)
{
    install(platform::headless_desktop_profile());
    struct Case {
        int32_t setting;
        int32_t size;
    };
    // 16384 is cut to 8192, the limit of the desktop profile; the other two lie within it and pass
    // unchanged.
    for (const Case& c : {Case{1024, 1024}, Case{16384, 8192}, Case{256, 256}}) {
        config::settings::shadow_map.iShadowMapTextureSize = c.setting;
        shadow_mapper().update_size();
        EXPECT_EQ(shadow_mapper().size, c.size) << c.setting;
    }
}

TEST_F(ShadowMapTest, TheMapRendersEachPassFromTheScenesCastersAndBindsToTheScene)
{
    install(platform::headless_desktop_profile());
    config::settings::shadow_map.iShadowMapTextureSize = 512;
    collect_bounds();
    shadow_mapper().recreate();
    ShadowMapper& mapper = shadow_mapper();
    ASSERT_NE(mapper.material, nullptr);
    EXPECT_EQ(mapper.material->shader_name, core::EngineString("shadow_shader"));
    EXPECT_EQ(mapper.size, 512);
    EXPECT_EQ(m_scene.passes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(m_scene.factors_seen, (std::vector<float>{1000000.0f, 1000000.0f}));
    EXPECT_EQ(m_scene.factor, 1.0f) << "restored afterwards";
    EXPECT_TRUE(m_scene.shadow_ready);
    EXPECT_EQ(m_scene.shadow_texture, mapper.depth_target) << "hardware shadow maps sample the depth";
    const core::Camera& camera = m_scene.data.light_camera;
    EXPECT_FALSE(camera.perspective);
    // The box spans z = -10 to 10. From z = 30 its top is 30 - 10 = 20 away and its bottom 30 + 10
    // = 40 away, so near and far enclose the casters exactly.
    EXPECT_FLOAT_EQ(camera.frame.origin.z, 30.0f);
    EXPECT_FLOAT_EQ(camera.near, 20.0f);
    EXPECT_FLOAT_EQ(camera.far, 40.0f);
}

TEST_F(ShadowMapTest, AFlatBoxStillGivesTheLightADepthRange)
{
    install(platform::headless_desktop_profile());
    shadow_bounds_begin(m_scene);
    // Top and bottom are both z = 0, so the light is equally far from both. A far plane taken from
    // the box alone would equal near and leave no depth range; the test asks only that far be
    // larger, not by how much.
    m_scene.data.bounds_min = {-10.0f, -10.0f, 0.0f};
    m_scene.data.bounds_max = {10.0f, 10.0f, 0.0f};
    shadow_bounds_finish(m_scene);
    shadow_mapper().scene = &m_scene;
    shadow_mapper().recreate();
    const core::Camera& camera = m_scene.data.light_camera;
    EXPECT_FLOAT_EQ(camera.near, 20.0f);
    EXPECT_GT(camera.far, camera.near);
    EXPECT_TRUE(m_scene.shadow_ready);
}

TEST_F(ShadowMapTest, RefusedTargetsAreTriedAgainAtHalfTheSizeUntilBelow256)
{
    struct Case {
        int32_t failures;  // texture creations that fail; each refused size costs four
        int32_t size;      // 0: given up
    };
    // With 1024 set, 4 failures use up the first size and 512 succeeds; 8 also use up 512 and 256
    // succeeds. With 16, the sizes 1024, 512 and 256 take 12 of them, and the mapper gives up
    // because 128 is below the minimum.
    for (const Case& c : {Case{0, 1024}, Case{4, 512}, Case{8, 256}, Case{16, 0}}) {
        SCOPED_TRACE(c.failures);
        // The mapper lets go of its targets before the manager that owns them goes.
        shadow_mapper().release();
        reset_manager();
        install(platform::headless_desktop_profile());
        config::settings::shadow_map.iShadowMapTextureSize = 1024;
        collect_bounds();
        backend().fail_object_creations(platform::HeadlessObjectKind::texture, c.failures);
        shadow_mapper().recreate();
        // Giving up can leave failures unspent (16 - 12 = 4), which would otherwise hit later
        // texture creations.
        backend().fail_object_creations(platform::HeadlessObjectKind::texture, 0);
        EXPECT_EQ(m_scene.shadow_ready, c.size != 0);
        if (c.size != 0)
            EXPECT_EQ(shadow_mapper().size, c.size);
        else
            EXPECT_EQ(shadow_mapper().material, nullptr);
    }
    // Captured lines are cleared only in SetUp, so this counts over all four cases: a retry that
    // ends in a smaller map does not log the message.
    EXPECT_EQ(logged("Unable to create shadowmap resources"), 1);
}

TEST_F(ShadowMapTest, AMapIsStaleWhenMarkedOrMadeForAnotherSizeSetting)
{
    install(platform::headless_desktop_profile());
    config::settings::shadow_map.iShadowMapTextureSize = 1024;
    collect_bounds();
    shadow_mapper().recreate();
    ShadowMapper& mapper = shadow_mapper();
    EXPECT_FALSE(mapper.needs_rebuild());
    config::settings::shadow_map.iShadowMapTextureSize = 2048;
    EXPECT_TRUE(mapper.needs_rebuild()) << "the options asked for another size";
    mapper.recreate();
    EXPECT_FALSE(mapper.needs_rebuild());
    EXPECT_EQ(mapper.size, 2048);
    mapper.needs_recreate = true;
    EXPECT_TRUE(mapper.needs_rebuild()) << "marked";
    mapper.recreate();
    EXPECT_FALSE(mapper.needs_rebuild());
    // Without a scene to shadow only the mark counts.
    mapper.scene = nullptr;
    // The map was last made for 2048, so with a scene this setting would call for a rebuild, as
    // 2048 did after 1024.
    config::settings::shadow_map.iShadowMapTextureSize = 512;
    EXPECT_FALSE(mapper.needs_rebuild());
}

TEST_F(ShadowMapTest, WithHardwareShadowMapsFloraShadowsOnTheProcessorAreSwitchedOff)
{
    install(platform::headless_desktop_profile());
    config::settings::flora.iFloraShadows = 1;
    collect_bounds();
    shadow_mapper().recreate();
    // recreate() itself writes this setting, which is why the fixture saves and restores the flora
    // group. No copy is made either, so the surface stays 0.
    EXPECT_EQ(config::settings::flora.iFloraShadows, 0);
    EXPECT_EQ(shadow_mapper().readback_surface, 0u);
}

TEST_F(ShadowMapTest, SamplesOfTheCopyWeighNineTexelsAgainstThePointsDepth)
{
    install(platform::headless_no_depth_texture_profile());
    config::settings::flora.iFloraShadows = 1;
    config::settings::shadow_map.iShadowMapTextureSize = 256;
    collect_bounds();
    shadow_mapper().recreate();
    ShadowMapper& mapper = shadow_mapper();
    ASSERT_NE(mapper.readback_surface, 0u) << "the copy without hardware shadow maps";
    const auto fill = [&](float depth) {
        platform::LockedRect locked;
        ASSERT_EQ(device().lock_surface(mapper.readback_surface, nullptr, 0, locked), platform::GfxResult::ok);
        for (int32_t y = 0; y < mapper.size; ++y) {
            // Rows are stepped by the locked pitch, in bytes, which may be larger than size * 4.
            auto* row = static_cast<uint8_t*>(locked.bits) + static_cast<size_t>(y) * locked.pitch;
            for (int32_t x = 0; x < mapper.size; ++x)
                std::memcpy(row + static_cast<size_t>(x) * 4, &depth, 4);
        }
        ASSERT_EQ(device().unlock_surface(mapper.readback_surface), platform::GfxResult::ok);
    };
    struct Case {
        const char* what;
        float stored;      // every texel of the copy
        core::Vec3 point;  // depth in the map: (10 - z) / 20
        float lit;
    };
    // The origin has depth (10 - 0) / 20 = 0.5. A stored 0.2 is nearer the sun and shadows it, 0.9
    // is farther and does not, and 0.4995 is nearer by only 0.0005, which still counts as lit. The
    // first two cases store 0, which would shadow a point inside the map, so a lit answer shows
    // that points on the edge skip the comparison.
    const Case cases[] = {
        {"u = 1 lies outside the map", 0.0f, {10.0f, 0.0f, 0.0f}, 1.0f},
        {"v = 1 lies outside the map", 0.0f, {0.0f, 10.0f, 0.0f}, 1.0f},
        {"every stored depth far in front", 0.2f, {0.0f, 0.0f, 0.0f}, 0.0f},
        {"every stored depth behind", 0.9f, {0.0f, 0.0f, 0.0f}, 1.0f},
        {"within the tolerance", 0.4995f, {0.0f, 0.0f, 0.0f}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(c.stored);
        // No valid result is negative, so a sample that leaves the value unwritten fails the
        // comparison below.
        float lit = -1.0f;
        EXPECT_TRUE(sample_sun_shadow(c.point, lit));
        EXPECT_NEAR(lit, c.lit, 1e-5f);
    }
}

}  // namespace

}  // namespace zyn::resources
