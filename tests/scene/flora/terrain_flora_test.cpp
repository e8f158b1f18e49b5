// Flora placement over generated terrain, with flora kinds made in the test.

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "scene/scene_fixture.h"
#include "scene/terrain/terrain_code.h"
#include "scene/terrain/terrain_generator.h"
#include "script/records/flora_kind.h"

namespace zyn::scene {

namespace {

constexpr const char* kTerrainFloraMeadowCode = "0x00000000364a321480019064000007770005432100012345";
// The 500 is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
// undefined. It lands in the upper half of the flags word, so it can be ORed with the region and
// type flags.
constexpr uint64_t kDensity500 = uint64_t{500} << 32;

// Appends one kind to the global list. Its index there is what choices and instances store as
// their kind, so the order of these calls fixes the numbers each test expects.
void add_kind(const char* id, uint64_t flags, int32_t variations)
{
    script::FloraKind kind;
    kind.id = id;
    kind.flags = flags;
    kind.variation_count = variations;
    // The list gets as many entries as variation_count says; with 0 both describe a kind that has
    // nothing to place.
    for (int32_t i = 0; i < variations; ++i)
        kind.variations.push_back(std::make_unique<script::FloraVariation>());
    // The kind owns its variations through unique_ptr, so it can be moved but not copied.
    script::flora_kinds().push_back(std::move(kind));
}

class TerrainFloraTest : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        load_sample_records();
        // Clearing after the sample records are loaded makes the first kind a test adds index 0,
        // whatever the load left behind.
        script::flora_kinds().clear();
        m_generator.site_name = "scn_test";
        m_generator.code.parse(core::EngineString(kTerrainFloraMeadowCode));
        m_generator.code.set_vegetation(1.0f);
        m_generator.code.set_place_river(0);
    }
    void TearDown() override
    {
        // The kinds live in a global list that outlasts the fixture, so they are dropped here to
        // keep them out of later tests.
        script::flora_kinds().clear();
        SceneTest::TearDown();
    }
    void generate() { m_generator.generate(m_scene, nullptr, false); }

    TerrainGenerator m_generator;
    RecordingScene m_scene;
};

// Kinds 0..4: a desert bush, a plain bush, a desert tree, desert grass, and
// a desert bush without variations.
void add_region_kinds()
{
    add_kind("desert_bush", kFloraDesert | kDensity500, 2);
    add_kind("plain_bush", kFloraPlain | kDensity500, 1);
    add_kind("desert_tree", kFloraDesert | kFloraTree | kDensity500, 1);
    add_kind("desert_grass", kFloraDesert | kFloraGrass | kDensity500, 1);
    add_kind("bare_bush", kFloraDesert | kDensity500, 0);
}

// Of the five kinds only index 0 qualifies as a bush here: 1 belongs to the plains, 2 and 3 are
// desert kinds but a tree and a grass, and 4 has no variations. The desert tree and grass must
// leave their lists empty even though their region flag matches.
TEST_F(TerrainFloraTest, DesertCodesPlaceOnlyTheirBushKinds)
{
    add_region_kinds();
    m_generator.code.set_region_type(static_cast<int32_t>(TerrainRegion::kDesert));
    generate();
    EXPECT_TRUE(m_generator.tree_flora.choices.empty());
    EXPECT_TRUE(m_generator.grass_flora.choices.empty());
    ASSERT_EQ(m_generator.bush_flora.choices.size(), 2u);
    for (const FloraChoice& choice : m_generator.bush_flora.choices)
        EXPECT_EQ(choice.kind, 0);
    // Without this check the loop over the instances below could pass by never running.
    EXPECT_FALSE(m_generator.bush_flora.instances.empty());
    EXPECT_TRUE(m_generator.tree_flora.instances.empty());
    EXPECT_TRUE(m_generator.grass_flora.instances.empty());
    std::set<int32_t> variations;
    for (const FloraInstance& instance : m_generator.bush_flora.instances) {
        ASSERT_EQ(instance.kind, 0);
        variations.insert(instance.variation);
        // On flat ground above the water, near its cell (the scatter may reach past the triangle).
        const float size = m_generator.cell_size;
        // The bounds allow one cell of scatter on either side: for cell_x 5 the cell spans 5 to 6
        // sizes, and x may lie between 4 and 7.
        EXPECT_GE(instance.frame.origin.x, static_cast<float>(instance.cell_x - 1) * size);
        EXPECT_LE(instance.frame.origin.x, static_cast<float>(instance.cell_x + 2) * size);
        const int32_t dominant =
            m_generator.cell(instance.cell_x, instance.cell_y).dominant_layer[static_cast<size_t>(instance.triangle)];
        EXPECT_TRUE(dominant == 1 || dominant == 2);
        EXPECT_GE(instance.scale.z, 0.65f * 0.85f);
    }
    // Both variations of kind 0 must turn up at least once, so a generator that kept placing the
    // same one would fail.
    EXPECT_EQ(variations, (std::set<int32_t>{0, 1}));
}

// No region is set, so the one in the parsed code applies, and the desert bush at index 3 must not
// be chosen.
TEST_F(TerrainFloraTest, PlainsChooseTreesBushesAndGrassOfTheirOwn)
{
    add_kind("plain_bush", kFloraPlain | kDensity500, 1);
    add_kind("plain_tree", kFloraPlain | kFloraTree | kDensity500, 1);
    add_kind("plain_grass", kFloraPlain | kFloraGrass | kDensity500, 1);
    add_kind("desert_bush", kFloraDesert | kDensity500, 1);
    generate();
    for (const FloraChoice& c : m_generator.bush_flora.choices)
        EXPECT_EQ(c.kind, 0);
    for (const FloraChoice& c : m_generator.tree_flora.choices)
        EXPECT_EQ(c.kind, 1);
    // Only one plain tree kind with a single variation exists, so three or more choices means the
    // same kind is chosen repeatedly. The minimum sizes also keep the loops above from passing on
    // empty lists.
    EXPECT_GE(m_generator.tree_flora.choices.size(), 3u);
    EXPECT_GE(m_generator.bush_flora.choices.size(), 4u);
    for (const FloraInstance& i : m_generator.tree_flora.instances)
        EXPECT_EQ(i.kind, 1);
    EXPECT_FALSE(m_generator.tree_flora.instances.empty());
}

TEST_F(TerrainFloraTest, AKindWithoutVariationsIsSkippedWithAWarning)
{
    // Each name is warned about once in a whole run; only this test uses this one.
    add_kind("broken_bush", kFloraDesert | kDensity500, 0);
    m_generator.code.set_region_type(static_cast<int32_t>(TerrainRegion::kDesert));
    generate();
    EXPECT_TRUE(m_generator.bush_flora.choices.empty()) << "nothing else qualifies, so nothing is chosen";
    EXPECT_TRUE(m_generator.bush_flora.instances.empty());
    EXPECT_EQ(count_logged("Flora kind broken_bush has no variations"), 1);

    // A site's flora object of that kind is skipped too; others join their lists.
    add_kind("site_tree", kFloraTree, 3);
    core::Position frame;
    frame.origin = {10.0f, 12.0f, 0.0f, 0.0f};
    // Kind 0 would belong with the bushes, but having no variations it must add nothing.
    m_generator.add_flora_instance(0, 5, frame, core::Vec3{1.0f, 1.0f, 1.0f}, false);
    EXPECT_TRUE(m_generator.bush_flora.instances.empty());
    // The tree flag alone sends kind 1 to the tree list, though it has no region flag and no
    // density. Variation 5 lies outside its three variations and must be stored as 2, a valid
    // index. The frame at x 10, y 12 falls in cell 5, 6, which fits a cell size of 2.
    m_generator.add_flora_instance(1, 5, frame, core::Vec3{1.0f, 1.0f, 1.0f}, true);
    ASSERT_EQ(m_generator.tree_flora.instances.size(), 1u);
    const FloraInstance& added = m_generator.tree_flora.instances[0];
    EXPECT_EQ(added.variation, 2);
    EXPECT_EQ(added.cell_x, 5);
    EXPECT_EQ(added.cell_y, 6);
    EXPECT_EQ(added.from_site, 1);
}

TEST_F(TerrainFloraTest, TheSameCodeGrowsTheSameFlora)
{
    add_region_kinds();
    generate();
    // This has to be a copy, since the second run refills the generator's own list. Equal sizes
    // then also show that a new run replaces the earlier instances instead of adding to them.
    const std::vector<FloraInstance> first = m_generator.bush_flora.instances;
    generate();
    ASSERT_EQ(first.size(), m_generator.bush_flora.instances.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].frame.origin.x, m_generator.bush_flora.instances[i].frame.origin.x);
        EXPECT_EQ(first[i].scale.z, m_generator.bush_flora.instances[i].scale.z);
    }
}

}  // namespace

}  // namespace zyn::scene
