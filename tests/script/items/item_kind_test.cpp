/*
 * Loads item records written as text and checks the resulting item table and what is derived from
 * it: meshes, carry and hold frames, type tests, requirements and lookups. Tests describe a record
 * with ItemText, pass it through load_item_kinds() or the reader itself, and then query the shared
 * table by index. Each load replaces the previous table, so references taken from it should not
 * outlive the next load. Malformed input is covered too, with some cases ending in a logged
 * warning and others in a fatal exit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/record_fixture.h"

namespace zyn::script {

namespace {

class ItemKindTest : public RecordTest {
protected:
    static ItemText typed(const char* id, uint64_t flags, int32_t price = 10)
    {
        ItemText item;
        item.id = id;
        item.flags = flags;
        item.price = price;
        return item;
    }

    // Splits a carry code the way the capability word stores it: the low four bits at bit 28, the
    // rest from bit 32. Code 33 is 0x21, so it gives 1 << 28 plus 2 << 32.
    static uint64_t carry_code(int32_t code)
    {
        return (static_cast<uint64_t>(code & 15) << 28) | (static_cast<uint64_t>(code >> 4) << 32);
    }

    // Compares x, y and z and ignores w. The tolerance absorbs rounding from the sines and
    // cosines; the code serves only to identify the row in a failure message.
    static void expect_near(const core::Vec4& actual, const core::Vec3& expected, const char* what, int32_t code)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what << " of code " << code;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what << " of code " << code;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what << " of code " << code;
    }
};

TEST_F(ItemKindTest, ReadsEveryFieldOfEachVersion)
{
    ItemText item;
    item.id = "itm_arming_sword";
    item.name = "Arming_Sword";
    item.plural = "Arming_Swords";
    item.variations = {{"sword_a", 0}, {"sword_b", 1ull << 5}};
    item.flags = kItemTypeOneHanded | kItemFlagMerchandise;
    item.capabilities = 0x123456789ull;
    item.price = 180;
    item.modifiers = (1ull << 2) | (1ull << 42);
    item.weight = 1.25f;
    item.abundance = 70;
    item.head_armor = 1;
    item.body_armor = 2;
    item.leg_armor = 3;
    item.difficulty = 8;
    item.hit_points = 4;
    item.speed_rating = 98;
    item.missile_speed = 5;
    item.weapon_length = 90;
    item.max_ammo = 6;
    // A bit above the damage amount is set on purpose: the field must come through whole as 0x114,
    // not cut down to 20.
    item.thrust_damage = 0x100 | 20;
    item.swing_damage = 27;
    item.factions = {3, 4};
    item.triggers = "1\n-50 0";

    for (int32_t version : {1, 2, 3}) {
        // A second record after the first shows the reader consumed exactly one record.
        load_item_kinds({item, typed("itm_next", kItemTypeBow)}, version);
        ASSERT_EQ(item_kind_count(), 2) << version;
        ItemKind& kind = get_item_kind(0);
        EXPECT_EQ(kind.id, "itm_arming_sword");
        // Underscores stand for spaces in the two display names, since tokens end at white space;
        // the id keeps its underscores.
        EXPECT_EQ(kind.name, "Arming Sword");
        EXPECT_EQ(kind.plural_name, "Arming Swords");
        ASSERT_EQ(kind.variation_count, 2);
        EXPECT_EQ(kind.variations[1].mesh_name, "sword_b");
        EXPECT_EQ(kind.variations[1].mask, 1ull << 5);
        EXPECT_EQ(kind.flags, item.flags);
        EXPECT_EQ(kind.capabilities, item.capabilities);
        EXPECT_EQ(kind.price, 180);
        EXPECT_EQ(kind.modifiers, item.modifiers);
        EXPECT_FLOAT_EQ(kind.weight, 1.25f);
        const int32_t fields[] = {kind.abundance,     kind.head_armor, kind.body_armor,    kind.leg_armor,
                                  kind.difficulty,    kind.hit_points, kind.speed_rating,  kind.missile_speed,
                                  kind.weapon_length, kind.max_ammo,   kind.thrust_damage, kind.swing_damage};
        const int32_t expected[] = {70, 1, 2, 3, 8, 4, 98, 5, 90, 6, 0x114, 27};
        for (size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(fields[i], expected[i]) << "field " << i << " of version " << version;
        // Factions exist from version 3 and triggers from version 2. Reading either from an older
        // record would swallow the start of the next one, which the check on itm_next would
        // reveal.
        EXPECT_EQ(kind.faction_count, version > 2 ? 2 : 0);
        EXPECT_EQ(kind.triggers.count(), version > 1 ? 1 : 0);
        if (version > 1) {
            // The block's name carries the item's index and id, so messages about a trigger can be
            // traced to its item.
            EXPECT_EQ(kind.triggers.get(0).block.name, "Item Kind [0] itm_arming_sword Trigger [0]");
        }
        EXPECT_EQ(kind.triggers.get_clock(), core::kCampaignClock);
        EXPECT_FLOAT_EQ(kind.price_multiplier, 1.0f);
        EXPECT_EQ(get_item_kind(1).id, "itm_next");
    }
}

// Seventeen is one past the limit. Unlike surplus factions, surplus variations are not dropped but
// end the program, and the message uses the display name with its spaces.
TEST_F(ItemKindTest, MoreThanSixteenVariationsIsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ItemText item;
    item.name = "Many_Swords";
    for (int32_t i = 0; i < 17; ++i)
        item.variations.emplace_back("mesh_" + std::to_string(i), 0);
    EXPECT_EXIT(load_item_kinds({item}), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "ERROR: Error too many variation on mesh Many Swords");
}

TEST_F(ItemKindTest, MoreThanSixteenFactionsKeepsTheFirstSixteenWithOneWarning)
{
    ItemText item;
    item.id = "itm_common";
    // The ids run from 100 to 119, so the sixteen kept end at 115 and 116 is the first one
    // dropped.
    for (int32_t i = 0; i < 20; ++i)
        item.factions.push_back(100 + i);
    ItemText negative;
    negative.id = "itm_odd";
    ItemText after = typed("itm_after", kItemTypeShield, 77);
    std::string text = "3\n" + item.text() + negative.text() + after.text();
    // A negative count: the record reads no faction ids.
    text.replace(text.find("\n0\n0\nitm_after"), 5, "\n-3\n0\n");
    core::TextFileReader reader;
    open_text(reader, text);
    read_item_kinds(reader, 3);

    ASSERT_EQ(item_kind_count(), 3);
    const ItemKind& kind = get_item_kind(0);
    EXPECT_EQ(kind.faction_count, 16);
    EXPECT_TRUE(kind.has_faction(115));
    EXPECT_FALSE(kind.has_faction(116));
    // The negative count must consume no ids, or the trigger count and the record after it would
    // be misread.
    EXPECT_EQ(get_item_kind(1).faction_count, 0);
    EXPECT_EQ(get_item_kind(2).id, "itm_after") << "the excess ids were read past";
    EXPECT_EQ(get_item_kind(2).price, 77);
    EXPECT_TRUE(logged("item kind 0 'itm_common': 20 factions, the list holds 16; the first 16 are kept"));
    EXPECT_TRUE(logged("item kind 1 'itm_odd': -3 factions, the list holds 16; read as none"));
}

TEST_F(ItemKindTest, TruncatedOrHostileFilesEndInTheReadersError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string whole = "1\n" + typed("itm_cut", kItemTypeBow).text();
    // The three texts are a record cut in half, a count of two billion with one record behind it,
    // and an item that promises 3 variations but has one. Each must reach the reader's end-of-file
    // error, so a huge count must not fail earlier, for instance while reserving memory.
    const std::string cases[] = {
        whole.substr(0, whole.size() / 2),
        "2000000000\n" + typed("itm_only", kItemTypeBow).text(),
        "1\nitm_x x x 3\n mesh 0\n",
    };
    for (const std::string& text : cases) {
        core::TextFileReader reader;
        open_text(reader, text);
        EXPECT_EXIT(read_item_kinds(reader, 3), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                    "Unexpected End of File while reading file")
            << text;
    }
}

TEST_F(ItemKindTest, VariationForAModifierIsTheLastListingItElseTheFirst)
{
    ItemText item;
    // Low mask bits list the modifiers a mesh is for, and bit 60 marks a mesh for the picture
    // context. Modifier 5 appears in three entries: the normal context skips the picture one and
    // takes the last of the other two, while the picture context takes picture_corroded.
    item.variations = {
        {"picture", 1ull << 60},
        {"plain", 0},
        {"corroded", 1ull << 5},
        {"picture_corroded", (1ull << 60) | (1ull << 5)},
        {"also_corroded", (1ull << 5) | (1ull << 7)},
    };
    ItemText bare;
    bare.id = "itm_bare";
    load_item_kinds({item, bare});
    const ItemKind& kind = get_item_kind(0);
    struct Case {
        int32_t modifier;
        int32_t context;
        const char* mesh;
    };
    // A modifier that no mesh lists gets the first mesh of its context: 2 gives plain, and 3 in
    // the picture context gives picture. 70 and -1 are no valid bit positions in a 64-bit mask and
    // take the same fallback.
    const Case cases[] = {
        {0, kItemMeshNormal, "plain"},
        {7, kItemMeshNormal, "also_corroded"},
        {5, kItemMeshNormal, "also_corroded"},
        {2, kItemMeshNormal, "plain"},
        {5, kItemMeshPicture, "picture_corroded"},
        {3, kItemMeshPicture, "picture"},
        {0, kItemMeshCarried, ""},
        {70, kItemMeshNormal, "plain"},
        {-1, kItemMeshNormal, "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kind.get_mesh_name(c.modifier, c.context), c.mesh) << c.modifier << " in " << c.context;
    EXPECT_TRUE(kind.has_mesh_for_modifier(0));
    EXPECT_FALSE(get_item_kind(1).has_mesh_for_modifier(0)) << "no variations, no mesh";
    EXPECT_EQ(ItemSlot(1).get_mesh_name(), "");
    // Only kinds 0 and 1 are loaded, so a slot of kind 5 gets an error text in place of a mesh
    // name instead of reading past the table.
    EXPECT_EQ(ItemSlot(5).get_mesh_name(), "Error: Invalid item");
}

TEST_F(ItemKindTest, CarryFrameTable)
{
    struct Case {
        int32_t code;
        int32_t bone;
        int32_t slot_class;
        core::Vec3 origin;  // before the shift
        float shift;        // along the turned forward axis, for a 1.2 m weapon
    };
    // Rows with bone -1 are codes without a carry position, including those in gaps (13, 25) and
    // just past the end (35). They keep slot class 0 and an unmoved origin.
    const Case cases[] = {
        {1, 0, 1, {0.24f, 0.1f, 0.1f}, 0.0f},
        {2, 0, 1, {0.21f, 0.12f, 0.14f}, 0.9f},
        {3, 0, 7, {0.04f, 0.25f, 0.15f}, 0.0f},
        {4, 0, 8, {-0.04f, 0.25f, 0.15f}, 0.0f},
        {5, 0, 4, {-0.21f, 0.15f, 0.0f}, 0.0f},
        {6, 0, 4, {-0.05f, 0.03f, -0.19f}, 0.0f},
        {7, 0, 4, {-0.23f, 0.05f, 0.0f}, 0.0f},
        {8, 8, 5, {-0.05f, 0.02f, -0.17f}, 0.0f},
        {9, 4, 9, {-0.1f, 0.0f, 0.05f}, 0.0f},
        {10, 0, 7, {-0.07f, 0.25f, 0.15f}, 0.0f},
        {11, 0, 10, {0.25f, 0.03f, -0.1f}, 0.0f},
        {12, 0, 1, {0.21f, 0.12f, 0.14f}, 1.1f},
        {16, 8, 5, {-0.19f, 0.29f, -0.17f}, 0.9f},
        {17, 8, 5, {-0.19f, 0.29f, -0.17f}, 0.0f},
        {18, 8, 0, {-0.19f, 0.04f, -0.18f}, 0.0f},
        {19, 8, 0, {-0.22f, -0.06f, -0.2f}, 0.0f},
        {20, 0, 3, {0.18f, -0.1f, -0.1f}, 0.0f},
        {21, 8, 6, {0.19f, 0.34f, -0.155f}, 1.7f},
        {22, 8, 6, {-0.05f, 0.0f, -0.19f}, 0.0f},
        {23, 8, 5, {-0.19f, 0.29f, -0.17f}, 0.67f},
        {24, 8, 0, {-0.06f, 0.18f, -0.2f}, 0.0f},
        {33, 0, 1, {0.23f, 0.15f, 0.23f}, 0.0f},
        {34, 0, 2, {0.05f, 0.19f, 0.24f}, 0.0f},
        {0, -1, 0, {}, 0.0f},
        {13, -1, 0, {}, 0.0f},
        {25, -1, 0, {}, 0.0f},
        {35, -1, 0, {}, 0.0f},
        {127, -1, 0, {}, 0.0f},
    };
    for (const Case& c : cases) {
        ItemText item;
        item.capabilities = carry_code(c.code);
        // The length is in hundredths of a metre, so this is the 1.2 m for which the table's
        // shifts hold.
        item.weapon_length = 120;
        load_item_kinds({item});
        const ItemKind& kind = get_item_kind(0);
        // Reading the code back proves that both halves, at bit 28 and at bit 32, are joined
        // again.
        EXPECT_EQ(kind.get_carry_code(), c.code);
        const ItemCarryFrame carry = kind.get_carry_frame();
        EXPECT_EQ(carry.bone, c.bone) << c.code;
        EXPECT_EQ(carry.slot_class, c.slot_class) << c.code;
        const core::Vec4& f = carry.frame.f;
        // The shift runs backwards along the forward axis of the frame under test, so the table
        // needs no turned axes. That also means a wrong turn would pass here; the axis checks
        // below and the one for code 8 look at the turns themselves.
        expect_near(carry.frame.origin, c.origin - core::Vec3(f.x, f.y, f.z) * c.shift, "origin", c.code);
        // The turns keep the axes a right-handed orthonormal frame.
        const core::Vec3 s = carry.frame.s.to_vec3();
        EXPECT_NEAR(s.length(), 1.0f, 1e-5f) << c.code;
        // In a mirrored frame the up axis would be the negative of this product, so one wrong sign
        // in a turn fails here.
        expect_near(carry.frame.u, s.cross(f.to_vec3()), "up", c.code);
    }

    // Code 8 turns about z alone: side and forward rotate in the x-y plane.
    ItemText item;
    item.capabilities = carry_code(8);
    load_item_kinds({item});
    const core::Position frame = get_item_kind(0).get_carry_frame().frame;
    // In radians, about 21.6 degrees; side becomes roughly (0.930, 0.368, 0).
    const float a = 0.376991f;
    expect_near(frame.s, {std::cos(a), std::sin(a), 0.0f}, "side", 8);
    expect_near(frame.f, {-std::sin(a), std::cos(a), 0.0f}, "forward", 8);
}

// The turned flag has three outcomes chosen by the capabilities: bit 18 gives a plain half turn
// about z, carry code 10 gives a tilted, upside-down hold moved by the full 1.5 m length, and
// neither gives a slightly tilted half turn moved by 1.3 m. The lowered flag moves by 0.95 m, and
// the flipped one is a half turn about the y axis with no move.
TEST_F(ItemKindTest, HoldFrameByCapabilityAndFlags)
{
    struct Case {
        uint64_t flags;
        uint64_t capabilities;
        core::Vec3 side;
        core::Vec3 up;
        core::Vec3 origin;
    };
    const float a = 0.725f;
    const float b = 0.0365f;
    const Case cases[] = {
        {0, 0, {1, 0, 0}, {0, 0, 1}, {}},
        {kItemFlagHoldTurned, 0x40ull << 12, {-1, 0, 0}, {0, 0, 1}, {}},
        {kItemFlagHoldTurned, 10ull << 28, {std::cos(a), -std::sin(a), 0}, {0, 0, -1}, {0, 1.5f, 0}},
        {kItemFlagHoldTurned, 0, {-std::cos(b), -std::sin(b), 0}, {0, 0, 1}, {0, 1.3f, 0}},
        {kItemFlagHoldLowered, 0, {-1, 0, 0}, {0, 0, 1}, {0, 0.95f, 0}},
        {kItemFlagHoldFlipped, 0, {-1, 0, 0}, {0, 0, -1}, {}},
    };
    for (const Case& c : cases) {
        ItemText item;
        item.flags = c.flags;
        item.capabilities = c.capabilities;
        item.weapon_length = 150;
        load_item_kinds({item});
        const core::Position frame = get_item_kind(0).get_hold_frame();
        // The shift only shortens the flag word to fit the int32 label; it tells rows apart in
        // messages and has no part in the check.
        expect_near(frame.s, c.side, "side", static_cast<int32_t>(c.flags >> 50));
        expect_near(frame.u, c.up, "up", static_cast<int32_t>(c.flags >> 50));
        expect_near(frame.origin, c.origin, "origin", static_cast<int32_t>(c.flags >> 50));
    }
}

// Thrown items are weapon, ranged and missile at once but not ammunition, while arrows and bullets
// are missiles and ammunition but not weapons. A requirement names an attribute or a skill, with
// -1 for the one that does not apply, and some types have neither. A shield asks for skill 26
// until the cannot-block flag switches it to attribute 0.
TEST_F(ItemKindTest, TypeTestsClassesAndRequirements)
{
    struct Case {
        uint64_t flags;
        bool weapon;
        bool ranged;
        bool missile;
        bool ammunition;
        int32_t weapon_class;
        int32_t proficiency_two_handed_use;
        ItemRequirement requirement;
    };
    // The last two rows set bits from bit 8 up, which override the weapon class that the type
    // would give: 1 makes goods class 14 and 3 makes a one-handed weapon class 12 instead of 19.
    const Case cases[] = {
        {kItemTypeHorse, false, false, false, false, -1, 1, {-1, 24}},
        {kItemTypeOneHanded, true, false, false, false, 19, 0, {0, -1}},
        {kItemTypeTwoHanded, true, false, false, false, 19, 1, {0, -1}},
        {kItemTypePolearm, true, false, false, false, 19, 2, {0, -1}},
        {kItemTypeArrows, false, false, true, true, -1, 1, {-1, -1}},
        {kItemTypeShield, false, false, false, false, 12, 1, {-1, 26}},
        {kItemTypeShield | kItemFlagCannotBlock, false, false, false, false, 12, 1, {0, -1}},
        {kItemTypeBow, true, true, false, false, 14, 3, {-1, 33}},
        {kItemTypeCrossbow, true, true, false, false, 19, 4, {0, -1}},
        {kItemTypeThrown, true, true, true, false, 19, 5, {-1, 34}},
        {kItemTypeHeadArmor, false, false, false, false, -1, 1, {0, -1}},
        {kItemTypeMusket, true, true, false, false, 19, 6, {-1, -1}},
        {kItemTypeBullets, false, false, true, true, -1, 1, {-1, -1}},
        {kItemTypeGoods | (1ull << 8), false, false, false, false, 14, 1, {-1, -1}},
        {kItemTypeOneHanded | (3ull << 8), true, false, false, false, 12, 0, {0, -1}},
    };
    for (const Case& c : cases) {
        load_item_kinds({typed("itm_case", c.flags)});
        const ItemKind& kind = get_item_kind(0);
        EXPECT_EQ(kind.is_weapon(), c.weapon) << c.flags;
        EXPECT_EQ(kind.is_ranged_weapon(), c.ranged) << c.flags;
        EXPECT_EQ(kind.is_missile_item(), c.missile) << c.flags;
        EXPECT_EQ(kind.is_ammunition(), c.ammunition) << c.flags;
        EXPECT_EQ(kind.get_weapon_class(), c.weapon_class) << c.flags;
        EXPECT_EQ(kind.get_proficiency_index(false), c.proficiency_two_handed_use) << c.flags;
        EXPECT_EQ(kind.get_requirement().attribute, c.requirement.attribute) << c.flags;
        EXPECT_EQ(kind.get_requirement().skill, c.requirement.skill) << c.flags;
    }
}

TEST_F(ItemKindTest, LookupsByIdAndDefaultAmmunition)
{
    load_item_kinds({typed("itm_bow", kItemTypeBow), typed("itm_arrows", kItemTypeArrows),
                     typed("itm_good_arrows", kItemTypeArrows | kItemFlagDefaultAmmo),
                     typed("itm_crossbow", kItemTypeCrossbow), typed("itm_sword", kItemTypeOneHanded)});
    EXPECT_EQ(find_item_kind_by_id("itm_crossbow"), 3);
    EXPECT_EQ(find_item_kind_by_id("itm_nothing"), -1);
    // The arrows at 1 match the bow too, but the flagged ones at 2 win: the flag decides, not the
    // order.
    EXPECT_EQ(get_item_kind(0).find_default_ammo(), 2);
    EXPECT_EQ(get_item_kind(3).find_default_ammo(), -1) << "no default bolts";
    EXPECT_EQ(get_item_kind(4).find_default_ammo(), -1) << "not a ranged weapon";
    EXPECT_TRUE(get_item_kind(4).has_faction(12)) << "an empty list: every faction";
    EXPECT_FLOAT_EQ(get_item_kind(4).get_length_m(), 1.0f) << "no length reads 1 m";
}

// The inline lookups (by index, and a slot's kind) against the table's
// plain form: the kind at every index inside, null at the edges outside
// and far beyond them (an empty slot's -1 among them); and an
// emptied table, then a longer one read after it, are seen at once.
TEST_F(ItemKindTest, FindByIndexIsTheTableEntryInsideAndNullOutside)
{
    // The count is read on each call, so the same index list follows whichever table is loaded.
    // With an empty table, count - 1 is -1 and 0 is already outside; the repeated indices do no
    // harm.
    const auto expect_plain_lookups = [](const char* table) {
        const int32_t count = item_kind_count();
        const std::vector<int32_t> indices = {
            std::numeric_limits<int32_t>::min(), -2, -1, 0, 1, count - 1, count, count + 1,
            std::numeric_limits<int32_t>::max()};
        for (const int32_t index : indices) {
            // The range is checked before the table is touched, so the reference form is never
            // asked for an index outside it.
            const ItemKind* plain = index >= 0 && index < count ? &get_item_kind(index) : nullptr;
            EXPECT_EQ(find_item_kind(index), plain) << table << ", index " << index;
            EXPECT_EQ(ItemSlot(index, 0).find_kind(), plain) << table << ", a slot of index " << index;
        }
    };
    load_item_kinds({typed("itm_bow", kItemTypeBow), typed("itm_arrows", kItemTypeArrows)});
    expect_plain_lookups("two kinds");
    clear_item_kinds();
    // A lookup that held on to the old array or its length would still return the bow here.
    EXPECT_EQ(find_item_kind(0), nullptr) << "an emptied table";
    expect_plain_lookups("no kinds");
    // Indices 2 and 3 were outside the first table, so a remembered length of two would wrongly
    // give null for them.
    load_item_kinds({typed("itm_bow", kItemTypeBow), typed("itm_arrows", kItemTypeArrows),
                     typed("itm_crossbow", kItemTypeCrossbow), typed("itm_sword", kItemTypeOneHanded)});
    // Must stop the test on a mismatch: with fewer than four kinds, find_item_kind(3) is null and
    // the next line dereferences it.
    ASSERT_EQ(item_kind_count(), 4);
    EXPECT_TRUE(find_item_kind(3)->id.equals_cstr("itm_sword"));
    expect_plain_lookups("four kinds");
}

}  // namespace

}  // namespace zyn::script
