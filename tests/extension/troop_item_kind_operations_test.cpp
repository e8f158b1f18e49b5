// The extension set's troop and item kind operations through both
// executors: the troops' script integers, flags, skills, attributes and
// proficiencies, and item kinds' damage words, armour, speeds, blood and
// skeleton, with bad ids reported and out-of-range values refused.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/files/text_file_reader.h"
#include "extension_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::extension {
namespace {

constexpr int32_t kTroop = 0;
constexpr int32_t kHorse = 0;
// Put in the result register before a store operation, so that a register left alone can be told
// from one that was given 0.
constexpr int64_t kUntouched = 777;
// Valid particle system ids are then 0 to 3, and 4 is the first one refused.
constexpr int32_t kParticleSystems = 4;

class TroopItemKindOperationsTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        // The base has to run first, since the files below are written through its m_home.
        ExtensionTest::SetUp();
        script::TroopText troop;
        troop.id = "trp_rider";
        troop.flags = script::kTroopFlagHero | script::kTroopFlagMounted;
        core::TextFileReader troops;
        // The file is the number of records, 1, on a line of its own, followed by the record's
        // text.
        ASSERT_TRUE(troops.open(m_home.write_file("troops.txt", "1\n" + troop.text()).c_str()));
        script::read_troops(troops, 2);
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.thrust_damage = 5;
        core::TextFileReader items;
        ASSERT_TRUE(items.open(m_home.write_file("item_kinds.txt", "1\n" + horse.text()).c_str()));
        script::read_item_kinds(items, 3);
        // The operations check ids against these counts. The particle count is set by hand with no
        // particle systems read, which is enough because the test only needs the ids to be
        // accepted or refused.
        script::script_record_counts().troops = script::troop_count();
        script::script_record_counts().item_kinds = script::item_kind_count();
        script::script_record_counts().particle_system_kinds = kParticleSystems;
        // Copied before the loop below changes the shared table; a later copy would make TearDown
        // put back the raised limits.
        m_skills = script::skills();
        for (script::Skill& skill : script::skills())
            skill.max_level = 10;
    }
    void TearDown() override
    {
        script::skills() = m_skills;
        script::clear_item_kinds();
        script::clear_troops();
        ExtensionTest::TearDown();
    }
    static script::Troop& troop() { return script::get_troop(kTroop); }
    // Dereferences the lookup directly, so it may be used only while SetUp's item record is
    // loaded.
    static script::ItemKind& horse() { return *script::find_item_kind(kHorse); }

private:
    std::array<script::Skill, script::kSkillCount> m_skills;
};

TEST_F(TroopItemKindOperationsTest, TheThreeScriptIntegersStartAtZeroAndTakeOnlyValuesFromZeroUp)
{
    struct Case {
        uint32_t set;
        uint32_t store;
    };
    for (const Case c : {Case{script::kOpSetTroopIntegerA, script::kOpStoreTroopIntegerA},
                         Case{script::kOpSetTroopIntegerB, script::kOpStoreTroopIntegerB},
                         Case{script::kOpSetTroopIntegerC, script::kOpStoreTroopIntegerC}}) {
        // The register goes in as 777 and comes out as 0, which proves that the store wrote the
        // starting value.
        EXPECT_EQ(compute(c.store, kUntouched, {kTroop}), 0) << c.set;
        // Adding the opcode gives each integer a value of its own, so two operations working on
        // the same slot would be noticed.
        ASSERT_TRUE(run(c.set, {kTroop, 41 + static_cast<int64_t>(c.set)}));
        // The refused -1 still lets the script go on, and the store below must find the earlier
        // value.
        ASSERT_TRUE(run(c.set, {kTroop, -1}));
        EXPECT_EQ(compute(c.store, 0, {kTroop}), 41 + static_cast<int64_t>(c.set)) << c.set;
    }
    // Each is its own.
    EXPECT_EQ(troop().script_integers, (std::array<int32_t, 3>{41 + 3701, 41 + 3703, 41 + 3705}));
    // A bad id leaves the register alone: 777 goes in and 777 comes out.
    EXPECT_EQ(compute(script::kOpStoreTroopIntegerA, kUntouched, {5}), kUntouched);
    EXPECT_TRUE(logged("Invalid Troop ID: 5"));
}

TEST_F(TroopItemKindOperationsTest, TheFlagTestTakesA64BitMaskAndABadTroopIsFalse)
{
    // Bit 40 lies above the low 32 bits, so a mask or flag word cut to 32 bits would lose it.
    troop().flags |= uint64_t{1} << 40;
    EXPECT_TRUE(run(script::kOpTroopHasFlags, {kTroop, static_cast<int64_t>(script::kTroopFlagHero)}));
    EXPECT_TRUE(run(script::kOpTroopHasFlags, {kTroop, int64_t{1} << 40}));
    EXPECT_FALSE(run(script::kOpTroopHasFlags, {kTroop, 0x2}));
    // The mask is one that troop 0 passes, so the false result can come only from the id 7.
    EXPECT_FALSE(run(script::kOpTroopHasFlags, {7, static_cast<int64_t>(script::kTroopFlagHero)}));
    EXPECT_TRUE(logged("Invalid Troop ID: 7"));
}

TEST_F(TroopItemKindOperationsTest, SkillsAttributesAndProficienciesAreSetWithinTheirRanges)
{
    ASSERT_TRUE(run(script::kOpSetTroopSkillLevel, {kTroop, 41, 6}));
    EXPECT_EQ(troop().get_skill_level(41), 6);
    // Like attribute 4 and proficiency 7 below, skill 42 is not read back. The statement must
    // still succeed, and the log check at the end demands that nothing is reported for any of the
    // three.
    ASSERT_TRUE(run(script::kOpSetTroopSkillLevel, {kTroop, 42, 6}));
    ASSERT_TRUE(run(script::kOpSetTroopAttribute, {kTroop, 3, 17}));
    EXPECT_EQ(troop().get_attribute(3), 17);
    ASSERT_TRUE(run(script::kOpSetTroopAttribute, {kTroop, 4, 17}));
    struct Case {
        int64_t value;
        float stored;
    };
    // Proficiencies are held between 0 and 999 instead of being refused: 1000 and 1500 both store
    // 999, and -20 stores 0. The values are whole numbers that a float holds exactly, so plain
    // equality is enough.
    for (const Case c : {Case{250, 250.0f}, Case{1500, 999.0f}, Case{1000, 999.0f}, Case{-20, 0.0f}}) {
        ASSERT_TRUE(run(script::kOpSetTroopProficiency, {kTroop, 6, c.value}));
        EXPECT_EQ(troop().proficiencies[6], c.stored) << c.value;
    }
    ASSERT_TRUE(run(script::kOpSetTroopProficiency, {kTroop, 7, 100}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(TroopItemKindOperationsTest, ADamageWordsAmountAndTypeAreSetApart)
{
    // The low eight bits of a damage word are the amount and the type sits above them: 30 with
    // type 2 is 30 + 512 = 542.
    ASSERT_TRUE(run(script::kOpSetItemThrustAmount, {kHorse, 30}));
    ASSERT_TRUE(run(script::kOpSetItemThrustType, {kHorse, 2}));
    EXPECT_EQ(horse().thrust_damage, 30 + 2 * 256);
    // 0x1FF is one bit too wide. Only 0xFF may be kept, giving 255 + 512 = 767; the ninth bit must
    // not reach the type.
    ASSERT_TRUE(run(script::kOpSetItemThrustAmount, {kHorse, 0x1FF}));
    EXPECT_EQ(horse().thrust_damage, 0xFF + 2 * 256);
    // The swing word is set in the other order, type first, to show that writing the amount keeps
    // a type already there: 12 + 256 = 268.
    ASSERT_TRUE(run(script::kOpSetItemSwingType, {kHorse, 1}));
    ASSERT_TRUE(run(script::kOpSetItemSwingAmount, {kHorse, 12}));
    EXPECT_EQ(horse().swing_damage, 12 + 256);
    EXPECT_EQ(horse().get_damage_type(false), 1);
}

TEST_F(TroopItemKindOperationsTest, ArmourSpeedsAndBloodAreTheItemKinds)
{
    struct Case {
        uint32_t opcode;
        // A pointer to member lets one loop read a different field for each opcode; the const
        // keeps the test from writing through it.
        const int32_t script::ItemKind::*field;
    };
    int64_t value = 11;
    for (const Case c : {Case{script::kOpSetItemHeadArmour, &script::ItemKind::head_armor},
                         Case{script::kOpSetItemBodyArmour, &script::ItemKind::body_armor},
                         Case{script::kOpSetItemLegArmour, &script::ItemKind::leg_armor},
                         Case{script::kOpSetItemSpeedRating, &script::ItemKind::speed_rating},
                         Case{script::kOpSetItemMissileSpeed, &script::ItemKind::missile_speed}}) {
        // The value rises before each use, so the five fields get 12 to 16 and an opcode that
        // wrote to a neighbour's field would fail.
        ASSERT_TRUE(run(c.opcode, {kHorse, ++value}));
        EXPECT_EQ(horse().*c.field, value) << c.opcode;
    }
    ASSERT_TRUE(run(script::kOpSetItemBloodParticles, {kHorse, 1, 3}));
    EXPECT_EQ(horse().hit_effect_psys, (std::array<int32_t, 2>{1, 3}));
    // The first id, 2, is valid and the second is not. The pair must stay at 1, 3 as a whole, with
    // no half of it written.
    ASSERT_TRUE(run(script::kOpSetItemBloodParticles, {kHorse, 2, kParticleSystems}));
    EXPECT_TRUE(logged("Invalid particle_system ID: 4"));
    EXPECT_EQ(horse().hit_effect_psys, (std::array<int32_t, 2>{1, 3}));
    // The colour has its top bit set, so it is above the int32 range as an operand and is compared
    // as unsigned.
    ASSERT_TRUE(run(script::kOpSetItemBloodColour, {kHorse, 0xFF10A020}));
    EXPECT_EQ(horse().hit_effect_color, 0xFF10A020u);
    // Only item kind 0 was read, so 3 is reported; the statement itself still returns true.
    ASSERT_TRUE(run(script::kOpSetItemHeadArmour, {3, 5}));
    EXPECT_TRUE(logged("Invalid Item Kind ID: 3"));
}

TEST_F(TroopItemKindOperationsTest, AnUnknownSkeletonIsReportedByNameAndTheOldOneKept)
{
    resources::Skeleton* before = horse().horse_skeleton;
    // The operation is given the number of a string register, here 2, and takes the skeleton's
    // name from it.
    context().string_registers[2] = "skel_dragon";
    ASSERT_TRUE(run(script::kOpSetItemSkeleton, {kHorse, 2}));
    EXPECT_TRUE(logged("Failed to get skeleton model skel_dragon"));
    EXPECT_EQ(horse().horse_skeleton, before);
    ASSERT_TRUE(run(script::kOpSetItemSkeleton, {kHorse, 128}));
    EXPECT_TRUE(logged("Invalid Register ID: 128"));
}

// The name operands are checked first; outside an item's mesh trigger
// there is no mesh set to add levels to.
TEST_F(TroopItemKindOperationsTest, TriggerMeshLevelsCheckTheirNamesAndNeedTheItemMeshTrigger)
{
    context().string_registers[1] = "horse body";
    context().string_registers[2] = "horse skin";
    ASSERT_TRUE(run(script::kOpAddTriggerMeshLevels, {128, 2, 0, 0, 0}));
    EXPECT_TRUE(logged("Invalid String Register ID: 128"));
    // Emptied so that the check below sees only what the second run logs.
    clear_log();
    // With both names readable the call succeeds quietly, although it runs outside the item's mesh
    // trigger.
    ASSERT_TRUE(run(script::kOpAddTriggerMeshLevels, {1, 2, 0, 0, 0}));
    EXPECT_TRUE(log_lines().empty());
}

}  // namespace
}  // namespace zyn::extension
