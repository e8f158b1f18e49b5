// A party's map label laid out by the real font into its label mesh: the
// troop count of a moving party, a settlement's name raised above its icon,
// the colours of factions and attitudes, and a label laid out again only
// when something it shows changed.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "campaign/factions/relation_color.h"
#include "campaign/parties/party_display_fixture.h"
#include "campaign/parties/player_party.h"
#include "campaign/world_map/map_terrain.h"
#include "scene/scene.h"

namespace zyn::campaign {
namespace {

// Makes parties in the fixture's campaign, has update_label lay out their text, and reads the
// resulting mesh back. label_text turns the quads into characters again and label_colour reduces
// the vertex colours to one value, so the tests compare plain strings and numbers. The class sets
// up two icons, two factions and no main party. The tests write party fields directly, so where a
// party's label must change a second time they raise a dirty flag by hand.
constexpr float kPartyLabelTolerance = 1e-5f;

// The text of a label mesh: each quad's character, found by its left u in
// the label font.
std::string label_text(const resources::Mesh& mesh)
{
    std::string text;
    const std::vector<resources::MeshVertex>& vertices = mesh.get_vertices();
    for (size_t v = 0; v + 3 < vertices.size(); v += 4) {
        // A quad's first vertex holds its left u, so u times the font width over the glyph width
        // is the glyph's column. Rounding matters: a u that comes back as 2.9999 columns must be
        // read as 3, where a plain cast would give 2.
        const int index = static_cast<int>(std::lround(vertices[v].uv[0] * kLabelFontWidth / kLabelGlyphPixels));
        // A column outside the glyph row becomes '?', so a bad u shows up in the string comparison
        // instead of reading past the array.
        text += index >= 0 && index < static_cast<int>(sizeof(kLabelGlyphs) - 1) ? kLabelGlyphs[index] : '?';
    }
    return text;
}

// Every vertex colour of the mesh, when they all agree; 0 when none or not.
uint32_t label_colour(const resources::Mesh& mesh)
{
    const std::vector<resources::MeshVertex>& vertices = mesh.get_vertices();
    if (vertices.empty())
        return 0;
    for (const resources::MeshVertex& vertex : vertices) {
        if (vertex.color != vertices.front().color)
            return 0;
    }
    // A mixed label and an empty one both come back as 0. The literal colours the tests expect
    // carry 0xFF in the top byte, so neither can pass for a match.
    return vertices.front().color;
}

class PartyLabelTest : public PartyDisplayTest {
protected:
    void SetUp() override
    {
        PartyDisplayTest::SetUp();
        // The icon id is the position in this list: 0 is the moving party's icon and 1 the town's,
        // which a test picks through the low bits of the party flags.
        read_icons({"icon_party 0 flag_mesh 1.0 0 0 0 0 0", "icon_town 0 town_mesh 1.0 0 0 0 0 0"});
        // The player's side, and a faction whose relation to it each test sets.
        campaign().factions.resize(2);
        campaign().factions[1].set_colour(0x336699);
        campaign().main_party = -1;
    }
    Party& party(int32_t id) { return *campaign().get_party(id); }
    void set_relation(float relation) { campaign().factions[1].relations[kPlayerFaction] = relation; }
};

TEST_F(PartyLabelTest, AMovingPartyShowsItsMembersAndItsPrisonersWhenItHasAny)
{
    // A hero counts as one member, so a hero with 7 regulars gives 8. Without prisoners the plus
    // sign goes too, and an empty party reads 0 rather than blank.
    struct Case {
        std::vector<PartyStack> stacks;
        const char* text;
    };
    const Case cases[] = {
        {{regulars(12)}, "12"},
        {{regulars(12, 5), prisoners(3)}, "12+3"},  // the wounded count as members
        {{hero(kHero), regulars(7), prisoners(10)}, "8+10"},
        {{}, "0"},
    };
    for (const Case& c : cases) {
        const int32_t id = make_shown_party(c.stacks, 0);
        party(id).update_label();
        const resources::Mesh& label = *party(id).label_mesh;
        EXPECT_EQ(label_text(label), c.text);
        EXPECT_EQ(label.material, material("map_legend")) << c.text;
        EXPECT_FALSE(party(id).label_dirty) << c.text;
        // The count's layout: 0.2 glyphs from x 0.05 at depth 0.3.
        ASSERT_FALSE(label.get_positions().empty()) << c.text;
        EXPECT_NEAR(label.get_positions().front().rest.x, 0.05f, kPartyLabelTolerance) << c.text;
        EXPECT_NEAR(label.get_positions().front().rest.z, 0.3f, kPartyLabelTolerance) << c.text;
    }
}

TEST_F(PartyLabelTest, AttachedPartiesCountInTheLabel)
{
    const int32_t host = make_shown_party({regulars(4)}, 0);
    const int32_t guest = make_party({regulars(6), prisoners(2)});
    campaign().attach_party(guest, host);
    party(host).update_label();
    EXPECT_EQ(label_text(*party(host).label_mesh), "10+2");
}

TEST_F(PartyLabelTest, TheLabelIsLaidOutAgainOnlyWhenDirty)
{
    const int32_t id = make_shown_party({regulars(5)}, 0);
    party(id).update_label();
    // Writing the count directly marks nothing, so the mesh must go on showing the old 5.
    party(id).stacks[0].count = 9;
    party(id).update_label();
    EXPECT_EQ(label_text(*party(id).label_mesh), "5") << "nothing marked the label dirty";
    party(id).speed_dirty = true;  // a change of troops marks the speed, and with it the label
    party(id).update_label();
    EXPECT_EQ(label_text(*party(id).label_mesh), "9");
    EXPECT_FALSE(party(id).speed_dirty);
}

TEST_F(PartyLabelTest, APartyWithoutALabelMeshKeepsItsLabelDirtyUntilItHasOne)
{
    const int32_t id = make_party({regulars(5)});
    party(id).update_label();
    EXPECT_TRUE(party(id).label_dirty);
    resources::Mesh label;
    party(id).label_mesh = &label;
    party(id).update_label();
    EXPECT_EQ(label_text(label), "5");
    // The mesh lives on this test's stack while the party stays in the campaign, so the pointer is
    // taken back before the mesh is destroyed.
    party(id).label_mesh = nullptr;
}

TEST_F(PartyLabelTest, AnUnlabelledPartyShowsNoText)
{
    const int32_t id = make_shown_party({regulars(5)}, 0);
    party(id).update_label();
    ASSERT_EQ(label_text(*party(id).label_mesh), "5");
    party(id).flags |= kPartyNoLabel;
    // Setting the bit in flags does not mark the label, so this is done by hand. The update then
    // has to empty the mesh, not just skip it, or the old 5 would stay.
    party(id).label_dirty = true;
    party(id).update_label();
    EXPECT_TRUE(party(id).label_mesh->get_vertices().empty());
}

// A settlement's name through the map label layout: centred on the icon,
// its glyphs 0.6 of the zoomed half width, the outlined material, and
// raised by its size, over trees and when the camera looks steeply down.
TEST_F(PartyLabelTest, ASettlementShowsItsNameRaisedAboveItsIcon)
{
    // Without a further lift the rise is 0.7 times the scale: 0.35, 0.525 and 0.7 for the three
    // sizes. Trees add 0.75 to the small name and the steep camera adds 1.5 to the large one, with
    // -0.8 itself still outside the steep range.
    struct Case {
        const char* what;
        uint64_t size_bits;
        int32_t terrain;
        float camera_orientation;
        float scale;
        float rise;
    };
    const Case cases[] = {
        {"small, on plain", 0, kTerrainPlain, 0.0f, 0.5f, 0.35f},
        {"small, among trees", 0, kTerrainPlainForest, 0.0f, 0.5f, 0.35f + 0.75f},
        {"medium, among trees: only small names rise there", kPartyLabelMedium, kTerrainPlainForest, 0.0f, 0.75f,
         0.525f},
        {"large, seen from above", 0x2000, kTerrainPlain, -0.81f, 1.0f, 0.7f + 1.5f},
        {"large, at -0.8 exactly", 0x2000, kTerrainPlain, -0.8f, 1.0f, 0.7f},
    };
    campaign().map_zoom = 2.0f;
    for (const Case& c : cases) {
        map_scene()->camera_orientation = c.camera_orientation;
        const int32_t id = make_shown_party({regulars(30)}, kPartyStatic | 1 | c.size_bits);
        party(id).set_name(core::EngineString("Ash"));
        party(id).current_terrain = c.terrain;
        party(id).update_label();
        const resources::Mesh& label = *party(id).label_mesh;
        EXPECT_EQ(label_text(label), "Ash") << c.what;
        EXPECT_EQ(label.material, material("map_legend_outline")) << c.what;
        float low = 1e9f, high = -1e9f, bottom = 1e9f;
        for (const resources::MeshPosition& p : label.get_positions()) {
            low = std::min(low, p.rest.x);
            high = std::max(high, p.rest.x);
            bottom = std::min(bottom, p.rest.y);
            EXPECT_NEAR(p.rest.z, 0.3f + c.rise, kPartyLabelTolerance) << c.what;
        }
        // Centred on the icon; a glyph stands 0.25 of its size below the
        // baseline (0.1, moved 0.5 north).
        const float glyph = 0.6f * 2.0f * c.scale;
        // For the small name a glyph is 0.6 x 2 x 0.5 = 0.6 wide, so the three letters of Ash run
        // from -0.9 to 0.9 with no gaps. Its bottom then lies at 0.6 - 0.15 = 0.45.
        EXPECT_NEAR(low, -1.5f * glyph, kPartyLabelTolerance) << c.what;
        EXPECT_NEAR(high - low, 3.0f * glyph, kPartyLabelTolerance) << c.what;
        EXPECT_NEAR(bottom, 0.1f + 0.5f - 0.25f * glyph, kPartyLabelTolerance) << c.what;
    }
}

TEST_F(PartyLabelTest, TheMapLabelLayoutClearsTheMeshFirst)
{
    resources::Mesh mesh;
    campaign().layout_map_label(&mesh, core::EngineString("abc"), false, 0xFF00FF00u, 1.0f);
    // The second text differs from the first, so an uncleared mesh would show leftover letters
    // before it.
    campaign().layout_map_label(&mesh, core::EngineString("de"), false, 0xFF00FF00u, 1.0f);
    ASSERT_EQ(label_text(mesh), "de");
    EXPECT_EQ(label_colour(mesh), 0xFF00FF00u);
    EXPECT_NEAR(mesh.get_positions().front().rest.x, 0.05f, kPartyLabelTolerance) << "not centred: from the left bound";
}

TEST_F(PartyLabelTest, TheLabelTakesTheFactionsOrTheAttitudesColour)
{
    struct Case {
        const char* what;
        bool faction_colours;
        float relation;
        bool spotted;
        uint64_t flags;
        int32_t control_kind;
        bool main_party;
        uint32_t colour;
    };
    // Brightening goes channel by channel and drops the fraction: 0x33 is 51, x 1.2 = 61.2, so
    // 0x3D; 0x66 gives 122.4, so 0x7A; 0x99 gives 183.6, so 0xB7. The relations -0.02 and -0.01
    // bracket the limit of hostility. The attitude flag outranks both the faction colour setting
    // and the main party's white.
    const Case cases[] = {
        {"the faction's colour", true, -0.5f, false, 0, kPartyAiControlled, false, 0xFF336699u},
        {"spotted: brightened x 1.2", true, -0.5f, true, 0, kPartyAiControlled, false, 0xFF3D7AB7u},
        {"the relation's dimmed colour", false, -0.5f, false, 0, kPartyAiControlled, false,
         get_relation_color(-0.5f, false)},
        {"spotted: the relation's bright colour", false, 0.5f, true, 0, kPartyAiControlled, false,
         get_relation_color(0.5f, true)},
        {"the main party", true, -0.5f, true, 0, kPartyAiControlled, true, 0xFFFFFFFFu},
        {"a party the player leads", false, -0.5f, false, 0, kPartyLocalPlayerControl, false, 0xFFFFFFFFu},
        {"by attitude, hostile", true, -0.02f, true, kPartyLabelByAttitude, kPartyAiControlled, false, 0xFFAA22DDu},
        {"by attitude, not hostile", false, -0.01f, false, kPartyLabelByAttitude, kPartyAiControlled, false,
         0xFF22AAFFu},
        {"by attitude, the main party too", false, -0.5f, false, kPartyLabelByAttitude, kPartyAiControlled, true,
         0xFFAA22DDu},
    };
    for (const Case& c : cases) {
        config::settings::campaign.bShowFactionColor = c.faction_colours;
        set_relation(c.relation);
        const int32_t id = make_shown_party({regulars(3)}, c.flags);
        Party& shown = party(id);
        shown.faction = 1;
        shown.spotted = c.spotted ? 1 : 0;
        shown.control_kind = c.control_kind;
        // Set back to -1 for the other rows, or the party of an earlier row would remain the main
        // party.
        campaign().main_party = c.main_party ? id : -1;
        shown.update_label();
        EXPECT_EQ(label_colour(*shown.label_mesh), c.colour)
            << c.what << std::hex << ": " << label_colour(*shown.label_mesh);
    }
}

TEST_F(PartyLabelTest, BrighteningStopsAtFullChannels)
{
    config::settings::campaign.bShowFactionColor = true;
    campaign().factions[1].set_colour(0xD5FF10);
    const int32_t id = make_shown_party({regulars(3)}, 0);
    party(id).faction = 1;
    party(id).spotted = 1;
    party(id).update_label();
    // Green at 255 x 1.2 = 306 must be held at 255; cut to eight bits it would come out as 0x32.
    // Red's 255.6 becomes 0xFF because the fraction is dropped.
    EXPECT_EQ(label_colour(*party(id).label_mesh), 0xFFFFFF13u);  // 213 x 1.2 = 255.6, 16 x 1.2 = 19.2
}

}  // namespace
}  // namespace zyn::campaign
