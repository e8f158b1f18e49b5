// Occlusion geometry built from face and composite bodies, and its tables.

#include "sound/sound_fixture.h"
#include "sound/sound_geometry.h"

#include <memory>

namespace zyn::sound {

namespace {

// A polygon given directly by its points. get_point does no range check, so callers must keep the
// index below get_point_count.
class FaceBody final : public OcclusionBody {
public:
    FaceBody(std::vector<core::Vec3> points, float value) : m_points(std::move(points)), m_value(value) {}
    OcclusionBodyKind get_body_kind() const override { return OcclusionBodyKind::face; }
    int32_t get_point_count() const override { return static_cast<int32_t>(m_points.size()); }
    core::Vec3 get_point(int32_t index) const override { return m_points[index]; }
    float get_material_value() const override { return m_value; }

private:
    std::vector<core::Vec3> m_points;
    float m_value;
};

// Groups other bodies without owning them: the pointers must stay valid for as long as the
// composite is used.
class CompositeBody final : public OcclusionBody {
public:
    explicit CompositeBody(std::vector<const OcclusionBody*> children) : m_children(std::move(children)) {}
    OcclusionBodyKind get_body_kind() const override { return OcclusionBodyKind::composite; }
    int32_t get_child_count() const override { return static_cast<int32_t>(m_children.size()); }
    const OcclusionBody* get_child(int32_t index) const override { return m_children[index]; }

private:
    std::vector<const OcclusionBody*> m_children;
};

// Reports a kind and nothing else, leaving the other queries to the base class. It stands for
// shapes that contribute no polygon.
class OtherBody final : public OcclusionBody {
public:
    explicit OtherBody(OcclusionBodyKind kind) : m_kind(kind) {}
    OcclusionBodyKind get_body_kind() const override { return m_kind; }

private:
    OcclusionBodyKind m_kind;
};

class SoundGeometryTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // Must follow the base SetUp, which resets the sound settings to their defaults.
        config::settings::sound.bOcclusion = true;
    }

    const FaceBody wall{{{0, 0, 0}, {4, 0, 0}, {4, 0, 3}, {0, 0, 3}}, 0.5f};
    const FaceBody roof{{{0, 0, 3}, {4, 0, 3}, {2, 2, 4}}, 0.8f};
    const FaceBody empty_face{{}, 0.5f};
    const OtherBody sphere{OcclusionBodyKind::sphere};
    const CompositeBody inner{{&roof, &sphere}};
    // A two-level tree: wall is a direct child, while roof is reached only by descending into
    // inner. Geometry from both therefore shows that the walk recurses, and that it passes over
    // the sphere and the empty face on its way.
    const CompositeBody house{{&wall, &inner, &empty_face}};
};

TEST_F(SoundGeometryTest, FacesOfABodyBecomeDoubleSidedPolygonsWithScaledOcclusion)
{
    start_sounds();
    const platform::GeometryHandle geometry = sounds->create_sound_geometry(&house, 0.5f);
    ASSERT_TRUE(geometry);
    const std::vector<platform::MixerGeometry> built = mixer->live_geometries();
    ASSERT_EQ(built.size(), 1u);
    // The capacities come from counting the face bodies, the empty one included: 3 polygons, and 4
    // + 3 + 0 = 7 vertices. The polygons really added are fewer.
    EXPECT_EQ(built[0].max_polygons, 3);
    EXPECT_EQ(built[0].max_vertices, 7);
    ASSERT_EQ(built[0].polygons.size(), 2u);  // the empty face adds no polygon
    EXPECT_EQ(built[0].polygons[0].vertices.size(), 4u);
    EXPECT_EQ(built[0].polygons[0].vertices[2].z, 3.0f);
    // The material value is multiplied by the factor passed in: 0.5 * 0.5 = 0.25 for the wall and
    // 0.8 * 0.5 = 0.4 for the roof. Halving a float is exact, so plain equality holds.
    EXPECT_EQ(built[0].polygons[0].direct_occlusion, 0.25f);
    EXPECT_EQ(built[0].polygons[0].reverb_occlusion, 0.25f);
    EXPECT_EQ(built[0].polygons[1].direct_occlusion, 0.4f);
    EXPECT_TRUE(built[0].polygons[1].double_sided);

    // Both tables are keyed on the root body that was passed in, not on the faces found below it,
    // and they must mirror each other for release by body to work.
    ASSERT_EQ(sounds->geometry_by_body.count(&house), 1u);
    EXPECT_EQ(sounds->geometry_by_body.find(&house)->second, geometry);
    ASSERT_EQ(sounds->body_by_geometry.count(geometry), 1u);
    EXPECT_EQ(sounds->body_by_geometry.find(geometry)->second, &house);
}

TEST_F(SoundGeometryTest, NothingIsBuiltWithoutFacesOrWithOcclusionOff)
{
    struct Case {
        const char* name;
        const OcclusionBody* body;
        bool occlusion;
        bool sound;
    };
    // Contains a face, but one without vertices, so finding a face is not enough to build a
    // geometry.
    const CompositeBody hollow{{&sphere, &empty_face}};
    const Case cases[] = {
        {"null body", nullptr, true, true},    {"sphere", &sphere, true, true},   {"no vertices", &hollow, true, true},
        {"occlusion off", &wall, false, true}, {"sound off", &wall, true, false},
    };
    for (const Case& c : cases) {
        config::settings::sound.bOcclusion = c.occlusion;
        // Sound is on while the system starts, so that there is a mixer to inspect, and takes the
        // case's value only afterwards. The restart also gives each case a new sound system with
        // tables of its own.
        sound_on = true;
        start_sounds();
        sound_on = c.sound;
        EXPECT_FALSE(sounds->create_sound_geometry(c.body, 1.0f)) << c.name;
        EXPECT_TRUE(mixer->live_geometries().empty()) << c.name;
        EXPECT_TRUE(sounds->geometry_by_body.empty()) << c.name;
    }
}

TEST_F(SoundGeometryTest, GeometriesAreReleasedPerBodyOrAllAtOnce)
{
    start_sounds();
    // The same body may be built more than once. Both geometries stay alive under one key, so the
    // body table holds duplicates.
    const platform::GeometryHandle wall_first = sounds->create_sound_geometry(&wall, 1.0f);
    const platform::GeometryHandle wall_second = sounds->create_sound_geometry(&wall, 2.0f);
    sounds->create_sound_geometry(&roof, 1.0f);
    ASSERT_EQ(mixer->live_geometries().size(), 3u);
    EXPECT_EQ(sounds->geometry_by_body.count(&wall), 2u);

    // One call must drop both of the wall's geometries and their reverse entries, leaving just the
    // roof's. A release that stopped at the first match would leave two alive.
    sounds->release_body_sound_geometry(&wall);
    EXPECT_EQ(mixer->live_geometries().size(), 1u);
    EXPECT_EQ(sounds->geometry_by_body.count(&wall), 0u);
    EXPECT_EQ(sounds->body_by_geometry.count(wall_first), 0u);
    EXPECT_EQ(sounds->body_by_geometry.count(wall_second), 0u);
    EXPECT_EQ(sounds->body_by_geometry.size(), 1u);

    sounds->release_all_sound_geometry();
    EXPECT_TRUE(mixer->live_geometries().empty());
    EXPECT_TRUE(sounds->geometry_by_body.empty());
    EXPECT_TRUE(sounds->body_by_geometry.empty());
}

}  // namespace

}  // namespace zyn::sound
