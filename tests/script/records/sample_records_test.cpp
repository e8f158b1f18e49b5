/*
 * Loads the Sample module's record files through the module loaders and compares the results with
 * fixed counts, ids and field values. The fixture fills the shared record tables before each test,
 * while presentations are read only by the test that needs them. Tests that arm a troop do so on a
 * copy, because choosing equipment changes the troop it is called on. Several checks use literal
 * indices, so adding, removing or reordering records in the module's files can break them. The
 * last test leaves the files aside and checks the bytes written for the global variables.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/little_endian.h"
#include "core/random/crt_random.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_context.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/loading/global_variable_save.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/flora_kind.h"
#include "script/records/mission_template.h"
#include "script/records/presentation_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/skill.h"
#include "script/records/skybox.h"
#include "script/records/troop.h"

namespace zyn::script {

namespace {

// The Sample module's record files through the loaders the loading stages
// call; what they name is looked up by the resources library, not here.
class SampleRecordsTest : public RecordTest {
protected:
    // Runs before each test, so each one starts from freshly read records. Presentations are left
    // out here; the test that needs them loads them itself.
    void SetUp() override
    {
        RecordTest::SetUp();
        const core::EngineString module_path = sample_module_path();
        load_item_modifiers_file(module_path);
        load_flora_kinds_file(module_path);
        load_skyboxes_file(module_path);
        load_scene_props_file(module_path);
        load_item_kinds_file(module_path, core::EngineString("item_kinds1.txt"));
        load_skills_file(module_path);
        load_troops_file(module_path, core::EngineString("troops.txt"));
        load_mission_templates(module_path);
    }
    void TearDown() override
    {
        // Needed for the one test that loads presentations, and done for all so that none of them
        // stays in the shared registry.
        clear_presentations();
        RecordTest::TearDown();
    }
};

TEST_F(SampleRecordsTest, EveryRecordFileLoads)
{
    EXPECT_EQ(get_item_modifier(42).id, "mod_full_quiver");
    EXPECT_EQ(flora_kinds().size(), 3u);
    EXPECT_EQ(skyboxes().size(), 2u);
    EXPECT_EQ(scene_prop_kind_count(), 3);
    EXPECT_EQ(script_record_counts().scene_prop_kinds, 3);
    EXPECT_EQ(item_kind_count(), 24) << "with the two-mode sword, the board shield, the book and the wine";
    EXPECT_EQ(script_record_counts().item_kinds, 24);
    EXPECT_EQ(skills()[36].id, "skl_toughness");
    EXPECT_EQ(troop_count(), 12)
        << "the battle's five, the bandit, the caravan's two, the outlaws' army of three and the spoils";
    EXPECT_EQ(script_record_counts().troops, 12);
    EXPECT_EQ(mission_template_count(), 7)
        << "the village walk, two fights, the pitched, the custom, the multiplayer and the main menu's custom battle";
    EXPECT_EQ(script_record_counts().mission_templates, 7);

    // Index 4 is the bow's place in the item file, and the next line relies on it.
    EXPECT_EQ(find_item_kind_by_id("itm_hunting_bow"), 4);
    // The ammunition is compared through an id lookup and not through a number, so the arrows may
    // move within the file.
    EXPECT_EQ(get_item_kind(4).find_default_ammo(), find_item_kind_by_id("itm_field_arrows"));
    EXPECT_EQ(get_item_kind(1).get_mesh_name(2), "sample_arming_sword_corroded");
    EXPECT_EQ(find_scene_prop_kind_by_id("spr_sample_gate"), 2);
    EXPECT_EQ(get_scene_prop_kind(0).hit_points, 100);
    EXPECT_FLOAT_EQ(flora_kinds()[1].extra_b, 1.5f);

    const Troop& captain = get_troop(0);
    EXPECT_TRUE(captain.is_hero());
    EXPECT_EQ(captain.get_inventory_capacity(), 48);
    // The sum gives 57, the hit points expected of this hero.
    EXPECT_EQ(captain.get_max_hit_points(), 14 + 35 + 8);
    // The inventory entry is wrapped in an ItemSlot because the displayed name is asked of the
    // slot.
    EXPECT_EQ(ItemSlot(captain.inventory[10]).get_name(), "Fresh Grain");
    const MissionTemplate& walk = get_mission_template(find_mission_template_by_id("mt_sample_village_walk"));
    EXPECT_EQ(walk.description, "A walk through the village.");
    ASSERT_EQ(walk.group_count(), 2);
    // The third override of the second group holds an item kind index, so it is compared with the
    // index found for the gambeson.
    EXPECT_EQ(walk.groups[1].overrides[2], find_item_kind_by_id("itm_gambeson"));
    EXPECT_EQ(walk.triggers.count(), 1);
    EXPECT_EQ(get_mission_template(1).triggers.count(), 2);
    // Checks that none of the loaders run in SetUp logged a line with this text, so it covers all
    // the files read there.
    EXPECT_FALSE(logged("read as")) << "the Sample's records need no mending";
}

TEST_F(SampleRecordsTest, TheDebugWindowsPresentationSetsGlobalVariable9WhenItStarts)
{
    EXPECT_EQ(load_presentations_file(sample_module_path()), 6)
        << "the debug window's, the panel, the main menu's, the credits, the hosting panel and the battle designer";
    // The three ids below (0, 2 and 5) are places in the file, so inserting a presentation before
    // one of them changes the expected number.
    EXPECT_EQ(builtin_presentation_id(kPrsntMissionDebugWindow), 0);
    EXPECT_EQ(builtin_presentation_id(kPrsntGameStart), 2) << "the main menu's, after the panel";
    EXPECT_EQ(builtin_presentation_id(kPrsntGameCustomBattleDesigner), 5)
        << "the battle designer, which the main menu's Custom Battle needs";
    PresentationKind& kind = *find_presentation(0);
    ASSERT_EQ(kind.triggers.count(), 1);
    EXPECT_FLOAT_EQ(kind.triggers.get(0).interval, -60.0f);
    ASSERT_EQ(kind.triggers.get(0).block.statements.size(), 1u);
    const Statement& assign = kind.triggers.get(0).block.statements[0];
    // Compares the whole opcode word and not just the opcode, so an extra bit set in the word
    // would fail too.
    EXPECT_EQ(assign.opcode_word, static_cast<uint32_t>(kOpAssign));
    // The first operand is the target, global variable 9, and the second is the value 1 it
    // receives.
    EXPECT_EQ(assign.operands[0], test_support::gvar(9));
    EXPECT_EQ(assign.operands[1], 1);
}

TEST_F(SampleRecordsTest, TheSameSeedGivesTheRegularTheSameEquipment)
{
    // The troop in the table stays as loaded; this copy is the common starting point for each
    // seed.
    const Troop original = get_troop(1);
    ASSERT_FALSE(original.is_hero());
    std::vector<std::vector<int32_t>> outfits;
    // Seed 17 comes twice to give two outfits that must match. Seed 4242 only has to yield the
    // guaranteed pieces.
    for (uint32_t seed : {17u, 17u, 4242u}) {
        // A fresh copy for each seed, so no outfit starts from the equipment chosen in the round
        // before.
        Troop spearman = original;
        spearman.choose_equipment(seed, false, false);
        std::vector<int32_t> kinds;
        // Only the item kinds are kept, in slot order, so the comparison covers which item sits in
        // which slot and nothing else about it.
        for (const ItemSlot& slot : spearman.equipment)
            kinds.push_back(slot.kind);
        EXPECT_GE(kinds[kEquipmentHead], 0) << "guaranteed by the troop's flags";
        EXPECT_GE(kinds[kEquipmentBody], 0);
        EXPECT_GE(kinds[kEquipmentFoot], 0);
        outfits.push_back(kinds);
    }
    // The outfit of seed 4242 is left out of the comparison, because a different seed may still
    // choose the same items.
    EXPECT_EQ(outfits[0], outfits[1]);

    // The captain is a hero, and slots 0, 1 and the horse slot are checked exactly here, with the
    // arrows next to the bow.
    Troop captain = get_troop(0);
    captain.choose_equipment(1, false, false);
    EXPECT_EQ(captain.equipment[0].kind, find_item_kind_by_id("itm_hunting_bow")) << "the dearest ranged weapon";
    EXPECT_EQ(captain.equipment[1].kind, find_item_kind_by_id("itm_field_arrows"));
    EXPECT_EQ(captain.equipment[kEquipmentHorse].kind, find_item_kind_by_id("itm_pack_horse"));
}

// The battle's troops arm themselves from their inventories: the swordsman
// with a sword and a shield, the archer with a bow and arrows, the horseman
// on a horse; the field battle's two groups stand on teams 0 and 1.
TEST_F(SampleRecordsTest, TheBattleTroopsAndTemplateAreReadyForAFieldBattle)
{
    struct Case {
        const char* troop;
        std::vector<const char*> items;  // among the chosen equipment
    };
    const Case cases[] = {
        {"trp_sample_infantry", {"itm_arming_sword", "itm_round_shield", "itm_gambeson"}},
        {"trp_sample_archer", {"itm_hunting_bow", "itm_field_arrows", "itm_gambeson"}},
        {"trp_sample_cavalry", {"itm_pack_horse", "itm_arming_sword", "itm_round_shield"}},
        {"trp_sample_outlaw_infantry", {"itm_arming_sword", "itm_outlaw_round_shield", "itm_outlaw_gambeson"}},
        {"trp_sample_outlaw_archer", {"itm_hunting_bow", "itm_field_arrows", "itm_outlaw_gambeson"}},
        {"trp_sample_outlaw_cavalry", {"itm_outlaw_horse", "itm_arming_sword", "itm_outlaw_round_shield"}},
    };
    for (const Case& c : cases) {
        // Stays -1 when no troop has the id, and the assertion after the loop then ends the test
        // before the index is used.
        int32_t index = -1;
        for (int32_t i = 0; i < troop_count(); ++i) {
            if (get_troop(i).id == c.troop)
                index = i;
        }
        ASSERT_GE(index, 0) << c.troop;
        // A copy again, since choose_equipment below writes to the troop's equipment.
        Troop soldier = get_troop(index);
        EXPECT_FALSE(soldier.is_hero()) << c.troop;
        soldier.choose_equipment(7, false, false);
        for (const char* item : c.items) {
            const int32_t kind = find_item_kind_by_id(item);
            // An item counts as carried in whichever slot it sits, so the test does not fix the
            // order in which weapons and shields are placed.
            bool carried = false;
            for (const ItemSlot& slot : soldier.equipment)
                carried = carried || slot.kind == kind;
            EXPECT_TRUE(carried) << c.troop << " " << item;
        }
    }
    const int32_t battle = find_mission_template_by_id("mt_sample_field_battle");
    ASSERT_GE(battle, 0);
    const MissionTemplate& field = get_mission_template(battle);
    ASSERT_EQ(field.group_count(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        const MissionTemplateGroup& group = field.groups[static_cast<size_t>(i)];
        EXPECT_EQ(group.entry_point, i);
        // Bits 12 to 14 of the spawn flags hold the team plus one: 0x1000 gives 1 - 1 = 0 and
        // 0x2000 gives 2 - 1 = 1. With no bits set the result would be -1, which matches neither
        // team.
        EXPECT_EQ(static_cast<int32_t>((group.spawn_flags >> 12) & 7u) - 1, i) << "team " << i;
        EXPECT_EQ(group.troop_count, 50);
    }
}

// The pitched battle's groups: each side's swordsmen, archers and riders
// come from a group of their own, from that side's party (friendly or
// enemy), on that side's team and entry point, preferring their kind,
// spawning their count as given (50 a side), and start alarmed. One trigger,
// checked every frame, ends the battle at once when at most one team has a
// man alive.
TEST_F(SampleRecordsTest, ThePitchedBattleSpawnsEachKindOfEachSideAlarmedFromAGroupOfItsOwn)
{
    // Bits of a group's spawn flags, except kAlarmed, which is compared with its AI flags.
    constexpr uint32_t kEnemy = 0x1;
    constexpr uint32_t kFriendly = 0x2;
    constexpr uint32_t kPreferFoot = 0x10000;
    constexpr uint32_t kPreferClass = 0x20000;
    constexpr uint32_t kPreferMounted = 0x40000;
    constexpr uint32_t kCountAsGiven = 0x2000000;
    constexpr uint32_t kAlarmed = 0x10;
    struct Case {
        int32_t team;
        uint32_t side;
        uint32_t prefer;
        int32_t count;
    };
    // One row for each group, in the order of the file. Each side adds up to 30 + 14 + 6 = 50 men.
    const Case cases[] = {
        {0, kFriendly, kPreferFoot, 30}, {0, kFriendly, kPreferClass, 14}, {0, kFriendly, kPreferMounted, 6},
        {1, kEnemy, kPreferFoot, 30},    {1, kEnemy, kPreferClass, 14},    {1, kEnemy, kPreferMounted, 6},
    };
    const int32_t battle = find_mission_template_by_id("mt_sample_pitched_battle");
    ASSERT_GE(battle, 0);
    const MissionTemplate& pitched = get_mission_template(battle);
    // Checked before the loop because the rows and the groups are walked with the same index.
    ASSERT_EQ(pitched.group_count(), static_cast<int32_t>(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const MissionTemplateGroup& group = pitched.groups[i];
        EXPECT_EQ(group.entry_point, c.team) << "group " << i;
        EXPECT_EQ(static_cast<int32_t>((group.spawn_flags >> 12) & 7u) - 1, c.team) << "group " << i;
        // Both side bits are masked together, so a group that had the enemy and the friendly bit
        // would fail. The line after it treats the three preference bits in the same way.
        EXPECT_EQ(group.spawn_flags & (kEnemy | kFriendly), c.side) << "group " << i;
        EXPECT_EQ(group.spawn_flags & (kPreferFoot | kPreferClass | kPreferMounted), c.prefer) << "group " << i;
        EXPECT_NE(group.spawn_flags & kCountAsGiven, 0u) << "group " << i;
        // Compared as a whole: the alarmed bit must be set and no other AI flag may be.
        EXPECT_EQ(group.ai_flags, kAlarmed) << "group " << i;
        EXPECT_EQ(group.troop_count, c.count) << "group " << i;
        EXPECT_EQ(group.equipment_flags, 0u) << "group " << i;
        EXPECT_EQ(group.override_count, 0) << "group " << i;
    }
    ASSERT_EQ(pitched.triggers.count(), 1);
    const Trigger& end = get_mission_template(battle).triggers.get(0);
    // An interval of 0 is the value for a trigger checked every frame; together with a delay of 0
    // nothing is put off.
    EXPECT_FLOAT_EQ(end.interval, 0.0f);
    EXPECT_FLOAT_EQ(end.delay, 0.0f);
    ASSERT_EQ(end.conditions.count(), 1);
    EXPECT_EQ(end.conditions.statements[0].opcode(), kOpTeamsWithAliveAgentsAtMost);
    // The operand is the highest number of teams that may still have a man alive for the battle to
    // end.
    EXPECT_EQ(end.conditions.statements[0].operands[0], 1);
    ASSERT_EQ(end.consequences.count(), 1);
    EXPECT_EQ(end.consequences.statements[0].opcode(), kOpScheduleMissionEnd);
    // The operand 0 makes the scheduled end take effect at once.
    EXPECT_EQ(end.consequences.statements[0].operands[0], 0);
}

// The melee weapons as the engine reads them from the shipped file: each
// goes to the weapon hand (item flag 0x400000), and its capability word
// holds the attack and block bits of its kind with no attack-style bits
// (0xff000), which would take it off the direction table. The carry bits
// (28..34) stay as they were.
TEST_F(SampleRecordsTest, TheMeleeWeaponsAreWieldableWithTheirAttackAndBlockDirections)
{
    constexpr uint64_t kWeaponHand = 0x400000;
    constexpr uint64_t kAttackStyleBits = 0xff000;
    // Seven bits, 28 to 34. The upper ones lie beyond 32 bits, so the masks and the capability
    // word must be 64 bits wide.
    constexpr uint64_t kCarryBits = 0x7f0000000;
    struct Case {
        const char* id;
        int32_t type;
        uint64_t attacks;  // the direction bits the kind allows (0x1..0x8, 0x10..0x80, mounted swings)
        uint64_t blocks;   // the weapon-block bits (0x100..0x800)
        uint64_t carry;
    };
    // The low digit holds the attacks on foot. The sword has 0xf, all four; the axe 0xe, which
    // leaves out the thrust 0x1; the spear 0x3, thrust and overswing. The block bits repeat the
    // same pattern eight bits higher: 0xf00, 0xe00 and 0x300.
    const Case cases[] = {
        // one-handed: every direction on foot and the two swings mounted
        {"itm_arming_sword", kItemTypeOneHanded, 0xf | 0x800000 | 0x1000000, 0xf00, 0x20000000},
        // two-handed: swings only
        {"itm_bearded_axe", kItemTypeTwoHanded, 0xe | 0xe0, 0xe00, 0x10000000},
        // polearm: thrust and overswing
        {"itm_ash_spear", kItemTypePolearm, 0x3, 0x300, 0x170000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const int32_t index = find_item_kind_by_id(c.id);
        // An unknown id gives -1, which must not be used as an index on the next line.
        ASSERT_GE(index, 0);
        const ItemKind& kind = get_item_kind(index);
        EXPECT_EQ(kind.get_type(), c.type);
        EXPECT_TRUE(kind.has_flag(kWeaponHand));
        EXPECT_EQ(kind.capabilities & kAttackStyleBits, 0u);
        // An exact match of everything outside the carry bits, so a surplus bit fails as well as a
        // missing one. For the sword the value is 0xf | 0xf00 | 0x1800000 = 0x1800f0f, for the
        // spear 0x303.
        EXPECT_EQ(kind.capabilities & ~kCarryBits, c.attacks | c.blocks);
        EXPECT_EQ(kind.capabilities & kCarryBits, c.carry);
    }
    const ItemKind& shield = get_item_kind(find_item_kind_by_id("itm_round_shield"));
    EXPECT_TRUE(shield.is_shield());
    EXPECT_FALSE(shield.has_flag(kItemFlagCannotBlock)) << "the shield blocks";
    EXPECT_GT(shield.hit_points, 0) << "a shield without hit points is never wielded";
}

TEST_F(SampleRecordsTest, GlobalVariablesAreSavedAsCountAndValues)
{
    // A negative value at an index other than 0 tests both the sign over all eight bytes and the
    // position in the output.
    ASSERT_TRUE(set_global_variable(2, -5));
    const int32_t count = static_cast<int32_t>(script_context().global_variables.size());
    core::BinaryFileWriter writer;
    write_global_variables(writer);
    const core::EngineString& bytes = writer.get_buffer();
    // Four bytes for the count and eight for each value; three variables would take 4 + 3 * 8 = 28
    // bytes. The buffer's own length is used, since the data contains zero bytes at which a C
    // string would end.
    ASSERT_EQ(bytes.get_length(), 4 + count * 8);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.c_str());
    EXPECT_EQ(static_cast<int32_t>(core::load_le(data, 4)), count);
    EXPECT_EQ(static_cast<int64_t>(core::load_le(data + 4, 8)), 0);
    // Values follow the count in index order, so variable 2 starts at byte 4 + 2 * 8 = 20.
    EXPECT_EQ(static_cast<int64_t>(core::load_le(data + 4 + 2 * 8, 8)), -5);
}

}  // namespace

}  // namespace zyn::script
