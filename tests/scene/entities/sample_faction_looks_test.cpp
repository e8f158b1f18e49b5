// The Sample's two sides as its files make them: the kingdom's swordsmen,
// archers and riders and the outlaws' of the same make, whose gear differs
// from the kingdom's in its looks only (dyed and painted meshes of the same
// shape on the same kinds of item), so that the armies are told apart at a
// glance and fight alike.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "resources/meshes/mesh.h"
#include "resources/resource_fixture.h"
#include "script/items/item_kind.h"
#include "script/loading/module_record_files.h"
#include "script/records/troop.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::scene {

namespace {

const script::Troop* find_sample_troop(const char* id)
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        if (script::get_troop(t).id == id)
            return &script::get_troop(t);
    }
    return nullptr;
}

// The colours of a mesh's vertices.
std::set<uint32_t> colours_of(const resources::Mesh& mesh)
{
    std::set<uint32_t> colours;
    for (const resources::MeshVertex& vertex : mesh.get_vertices())
        colours.insert(vertex.color);
    return colours;
}

// The sum of the red, green and blue differences of two colours.
int32_t colour_distance(uint32_t a, uint32_t b)
{
    int32_t distance = 0;
    for (const int shift : {0, 8, 16})
        distance += std::abs(static_cast<int32_t>((a >> shift) & 0xFFu) - static_cast<int32_t>((b >> shift) & 0xFFu));
    return distance;
}

// How far the colour of one mesh that the other matches worst lies from
// the other's nearest one: a dyed part the other has no match for.
int32_t farthest_unmatched_colour(const resources::Mesh& a, const resources::Mesh& b)
{
    int32_t farthest = 0;
    for (const uint32_t ours : colours_of(a)) {
        int32_t nearest = 765;
        for (const uint32_t theirs : colours_of(b))
            nearest = std::min(nearest, colour_distance(ours, theirs));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// Everything of an item kind that plays a part in a battle.
void expect_same_make(const script::ItemKind& a, const script::ItemKind& b)
{
    SCOPED_TRACE(std::string(a.id.c_str()) + " and " + b.id.c_str());
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.capabilities, b.capabilities);
    EXPECT_EQ(a.price, b.price);
    EXPECT_EQ(a.modifiers, b.modifiers);
    EXPECT_EQ(a.hit_points, b.hit_points);
    EXPECT_EQ(a.difficulty, b.difficulty);
    EXPECT_EQ(a.speed_rating, b.speed_rating);
    EXPECT_EQ(a.missile_speed, b.missile_speed);
    EXPECT_EQ(a.head_armor, b.head_armor);
    EXPECT_EQ(a.body_armor, b.body_armor);
    EXPECT_EQ(a.leg_armor, b.leg_armor);
    EXPECT_FLOAT_EQ(a.weight, b.weight);
    EXPECT_EQ(a.weapon_length, b.weapon_length);
    EXPECT_EQ(a.max_ammo, b.max_ammo);
    EXPECT_EQ(a.thrust_damage, b.thrust_damage);
    EXPECT_EQ(a.swing_damage, b.swing_damage);
    EXPECT_EQ(a.abundance, b.abundance);
}

class SampleFactionLooksTest : public resources::ResourceTest {
protected:
    void SetUp() override
    {
        resources::ResourceTest::SetUp();
        const std::string descriptions = test_support::source_dir() + "/tools/game_resources/Modules/Sample/Resource/";
        for (const char* file : {"sample_props", "sample_skeletons", "sample_skins"})
            ASSERT_TRUE(read_brf(brf_bytes(test_support::read_file_text(descriptions + file + ".txt")),
                                 (std::string(file) + ".brf").c_str()));
        const core::EngineString module_path((test_support::source_dir() + "/game/Modules/Sample/").c_str());
        ASSERT_GT(script::load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt")), 0);
        ASSERT_GT(script::load_troops_file(module_path, core::EngineString("troops.txt")), 0);
    }
    void TearDown() override
    {
        script::clear_troops();
        script::clear_item_kinds();
        resources::ResourceTest::TearDown();
    }

    // The first mesh of an item kind, as the resource files hold it.
    const resources::Mesh* item_mesh(const script::ItemKind& kind)
    {
        EXPECT_GT(kind.variation_count, 0) << kind.id.c_str();
        return kind.variation_count > 0 ? manager->find_mesh(kind.variations[0].mesh_name) : nullptr;
    }
};

}  // namespace

// Each outlaw troop matches its kingdom troop in everything but its faction
// and gear; each piece of its gear is the kingdom's own piece or one of the
// same make whose mesh is dyed in another colour, far from the kingdom's.
TEST_F(SampleFactionLooksTest, TheOutlawsGearDiffersFromTheKingdomsInColourOnly)
{
    struct Case {
        const char* kingdom;
        const char* outlaw;
        int32_t recoloured;  // pieces of gear in the outlaws' colours
    };
    const Case cases[] = {
        {"trp_sample_infantry", "trp_sample_outlaw_infantry", 2},  // gambeson, shield
        {"trp_sample_archer", "trp_sample_outlaw_archer", 1},      // gambeson
        {"trp_sample_cavalry", "trp_sample_outlaw_cavalry", 3},    // horse, shield, gambeson
    };
    constexpr int32_t kFarApart = 90;  // of 765: red against the chestnut coat is 100, against gold 208
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outlaw);
        const script::Troop* kingdom = find_sample_troop(c.kingdom);
        const script::Troop* outlaw = find_sample_troop(c.outlaw);
        ASSERT_TRUE(kingdom && outlaw);
        EXPECT_NE(kingdom->faction, outlaw->faction);
        EXPECT_EQ(kingdom->flags, outlaw->flags);
        EXPECT_EQ(kingdom->level, outlaw->level);
        EXPECT_EQ(kingdom->attributes, outlaw->attributes);
        EXPECT_EQ(kingdom->skills, outlaw->skills);
        EXPECT_EQ(kingdom->proficiencies, outlaw->proficiencies);
        int32_t recoloured = 0;
        for (size_t i = 0; i < kingdom->inventory.size(); ++i) {
            const int32_t ours = kingdom->inventory[i].kind;
            const int32_t theirs = outlaw->inventory[i].kind;
            ASSERT_EQ(ours < 0, theirs < 0) << "slot " << i;
            if (ours < 0 || ours == theirs)
                continue;
            const script::ItemKind* a = script::find_item_kind(ours);
            const script::ItemKind* b = script::find_item_kind(theirs);
            ASSERT_TRUE(a && b);
            expect_same_make(*a, *b);
            const resources::Mesh* our_mesh = item_mesh(*a);
            const resources::Mesh* their_mesh = item_mesh(*b);
            ASSERT_TRUE(our_mesh && their_mesh) << a->id.c_str() << " " << b->id.c_str();
            // The same shape, with a colour far from any of the other's, both ways.
            EXPECT_EQ(our_mesh->get_positions().size(), their_mesh->get_positions().size()) << b->id.c_str();
            EXPECT_GT(farthest_unmatched_colour(*our_mesh, *their_mesh), kFarApart) << b->id.c_str();
            EXPECT_GT(farthest_unmatched_colour(*their_mesh, *our_mesh), kFarApart) << b->id.c_str();
            ++recoloured;
        }
        EXPECT_EQ(recoloured, c.recoloured);
    }
}

}  // namespace zyn::scene
