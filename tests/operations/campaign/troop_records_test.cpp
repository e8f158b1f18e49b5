// Troops' records through the base executor on the scenario troops: names,
// skin, the hero and wounded tests, the script flag, division, attributes,
// skills, proficiencies, weapon points, gold, faction, age, hit points and
// upgrade troops, with bad troops reported and silent range checks.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "config/campaign_settings.h"
#include "operations/campaign/campaign_scenario_fixture.h"
#include "resources/characters/face_key.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

// Three skins make 2 the highest valid skin, which is where the clamp test expects skin 7 to land.
constexpr int32_t kSkinCount = 3;
// Handed to compute and expected back when the operation stores nothing.
constexpr int64_t kRecordsUntouched = 777;

// Pins the record counts and skill limits that the operations check against, so the expected
// clamps and refusals do not depend on what the scenario loads. The skill table is put back
// afterwards because it is shared beyond this fixture.
class TroopRecordsTest : public CampaignScenarioTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, so the counts and limits written below are the ones in force
        // when a test starts.
        CampaignScenarioTest::SetUp();
        script::script_record_counts().skins = kSkinCount;
        script::script_record_counts().factions = kFactionCount;
        // Copies the whole table, which has to happen before the loop below overwrites the limits.
        m_skills = script::skills();
        // One common limit of 10 leaves room for the raise by 3 in the skill test.
        for (script::Skill& skill : script::skills())
            skill.max_level = 10;
    }
    void TearDown() override
    {
        script::skills() = m_skills;
        CampaignScenarioTest::TearDown();
    }
    // Returns a reference, so tests can also write a field directly before running an operation on
    // the record.
    static script::Troop& troop(int32_t id) { return script::get_troop(id); }

    test_support::SettingsGuard<config::settings::CampaignSettings> m_campaign{config::settings::campaign};

private:
    std::array<script::Skill, script::kSkillCount> m_skills;
};

TEST_F(TroopRecordsTest, NamesAreTheExpandedTextsAndMarkTheTroopRenamed)
{
    // Register 1 fills {reg1} when the operation runs, so the troop stores "Sir 2" and not the
    // template.
    context().registers[1] = 2;
    context().string_registers[4] = "Sir {reg1}";
    context().string_registers[5] = "Sirs {reg1}";
    ASSERT_TRUE(run(script::kOpSetTroopName, {kVeteran, 4}));
    ASSERT_TRUE(run(script::kOpSetTroopPluralName, {kVeteran, 5}));
    EXPECT_STREQ(troop(kVeteran).get_name().c_str(), "Sir 2");
    EXPECT_STREQ(troop(kVeteran).get_plural_name().c_str(), "Sirs 2");
    EXPECT_EQ(troop(kVeteran).renamed, 1);
    // A bad troop id still returns true from this setter: the log line is the only sign of the
    // failure.
    ASSERT_TRUE(run(script::kOpSetTroopName, {99, 4}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));
}

TEST_F(TroopRecordsTest, TheSkinIsClampedToTheSkinsAndItsFlagBitsFollow)
{
    struct Case {
        int64_t skin;
        int32_t stored;
    };
    // With skins 0 to 2, skin 1 passes unchanged, 7 comes down to 2 and -4 comes up to 0.
    for (const Case c : {Case{1, 1}, Case{7, 2}, Case{-4, 0}}) {
        ASSERT_TRUE(run(script::kOpSetTroopSkin, {kRecruit, c.skin}));
        EXPECT_EQ(compute(script::kOpStoreTroopSkin, 0, {kRecruit}), c.stored) << c.skin;
        // The masked bits are compared without a shift, so the skin id must sit in the lowest bits
        // of the flags.
        EXPECT_EQ(troop(kRecruit).flags & script::kTroopFlagSkinMask, static_cast<uint64_t>(c.stored)) << c.skin;
    }
}

TEST_F(TroopRecordsTest, HeroAndWoundedTestsFailForABadTroop)
{
    EXPECT_TRUE(run(script::kOpTroopIsHero, {kCompanion}));
    EXPECT_FALSE(run(script::kOpTroopIsHero, {kRecruit}));
    // Unlike the setters, a test operation answers false for a bad troop.
    EXPECT_FALSE(run(script::kOpTroopIsHero, {99}));
    EXPECT_TRUE(logged("Invalid Troop ID: 99"));

    // The player is wounded below his own threshold, others below the heroes'.
    troop(kPlayer).hit_points = 10.0f;
    troop(kCompanion).hit_points = 10.0f;
    EXPECT_FALSE(run(script::kOpTroopIsWounded, {kPlayer}));
    EXPECT_TRUE(run(script::kOpTroopIsWounded, {kCompanion}));
    EXPECT_FALSE(run(script::kOpTroopIsWounded, {99}));
}

TEST_F(TroopRecordsTest, TheScriptFlagIsSetByZeroAndClearedByAnyOtherValue)
{
    // The operand works in reverse: 0 sets the bit 0x1000 and a nonzero value clears it.
    ASSERT_TRUE(run(script::kOpSetTroopScriptFlag, {kRecruit, 0}));
    EXPECT_NE(troop(kRecruit).flags & 0x1000u, 0u);
    // The low 32 bits of this value are all zero. If the operand were cut to 32 bits it would
    // count as 0 and set the flag, so the test needs the full 64-bit value to be examined.
    ASSERT_TRUE(run(script::kOpSetTroopScriptFlag, {kRecruit, int64_t{1} << 40}));
    EXPECT_EQ(troop(kRecruit).flags & 0x1000u, 0u);
}

TEST_F(TroopRecordsTest, AttributesSkillsAndProficienciesChangeOnlyWithinTheirRanges)
{
    const int32_t strength = troop(kRecruit).get_attribute(script::kAttributeStrength);
    ASSERT_TRUE(run(script::kOpChangeTroopAttribute, {kRecruit, script::kAttributeStrength, 2}));
    EXPECT_EQ(troop(kRecruit).get_attribute(script::kAttributeStrength), strength + 2);
    // Attribute 4, skill 42 and proficiency 7 lie outside their ranges. Each call still returns
    // true, and the empty log at the end shows that none of them is reported.
    ASSERT_TRUE(run(script::kOpChangeTroopAttribute, {kRecruit, 4, 2}));

    ASSERT_TRUE(run(script::kOpChangeTroopSkill, {kRecruit, 41, 3}));
    EXPECT_EQ(troop(kRecruit).get_skill_level(41), 3);
    ASSERT_TRUE(run(script::kOpChangeTroopSkill, {kRecruit, 42, 3}));

    // 990 + 50 would be 1040 and stops at 1000; 1000 - 1200 would be -200 and stops at 0.
    troop(kRecruit).proficiencies[2] = 990.0f;
    ASSERT_TRUE(run(script::kOpChangeTroopProficiency, {kRecruit, 2, 50}));
    EXPECT_EQ(troop(kRecruit).proficiencies[2], 1000.0f);
    ASSERT_TRUE(run(script::kOpChangeTroopProficiency, {kRecruit, 2, -1200}));
    EXPECT_EQ(troop(kRecruit).proficiencies[2], 0.0f);
    ASSERT_TRUE(run(script::kOpChangeTroopProficiency, {kRecruit, 7, 50}));
    ASSERT_TRUE(run(script::kOpRaiseTroopProficiency, {kRecruit, 2, -5}));
    EXPECT_EQ(troop(kRecruit).proficiencies[2], 0.0f);
    // Only some gain is asked for, so the test does not tie this operation to adding exactly 10.
    ASSERT_TRUE(run(script::kOpRaiseTroopProficiency, {kRecruit, 2, 10}));
    EXPECT_GT(troop(kRecruit).proficiencies[2], 0.0f);
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(TroopRecordsTest, WeaponPointsComeAtMostNinetyNineAtOnce)
{
    troop(kRecruit).proficiency_points = 0;
    struct Case {
        int64_t points;
        int32_t after;
    };
    // The cases build on one another: 150 is cut to 99, -5 adds nothing, and 1 more gives 100. The
    // limit therefore applies to one call and not to the total.
    for (const Case c : {Case{150, 99}, Case{-5, 99}, Case{1, 100}}) {
        ASSERT_TRUE(run(script::kOpAddTroopWeaponPoints, {kRecruit, c.points}));
        EXPECT_EQ(troop(kRecruit).proficiency_points, c.after) << c.points;
    }
}

TEST_F(TroopRecordsTest, HitPointsAreAbsoluteOrAPercentOfTheMaximumAndNeverBeyondIt)
{
    const int32_t maximum = troop(kCompanion).get_max_hit_points();
    ASSERT_GT(maximum, 1);
    struct Case {
        int64_t value;
        int64_t absolute;
        float stored;
    };
    // A third operand of 0 makes the value a percentage, worked out in whole numbers: half of a
    // maximum of 45 would be 2250 / 100 = 22. Both forms end within 0 and the maximum, so 300
    // percent gives the maximum and an absolute -3 gives 0.
    for (const Case c : {Case{50, 0, static_cast<float>(maximum * 50 / 100)}, Case{7, 1, 7.0f},
                         Case{maximum + 40, 1, static_cast<float>(maximum)}, Case{-3, 1, 0.0f},
                         Case{300, 0, static_cast<float>(maximum)}}) {
        ASSERT_TRUE(run(script::kOpSetTroopHitPoints, {kCompanion, c.value, c.absolute}));
        EXPECT_EQ(troop(kCompanion).hit_points, c.stored) << c.value << " " << c.absolute;
    }
}

TEST_F(TroopRecordsTest, DivisionFactionAgeAndUpgradesAreReadAndSet)
{
    ASSERT_TRUE(run(script::kOpSetTroopDivision, {kSoldier, 4}));
    EXPECT_EQ(compute(script::kOpStoreTroopDivision, 0, {kSoldier}), 4);
    ASSERT_TRUE(run(script::kOpSetTroopFaction, {kSoldier, kOutlawFaction}));
    EXPECT_EQ(troop(kSoldier).faction, kOutlawFaction);
    // The faction count is itself the first invalid id. The call returns true and logs the id, and
    // the troop keeps its earlier faction.
    ASSERT_TRUE(run(script::kOpSetTroopFaction, {kSoldier, kFactionCount}));
    EXPECT_TRUE(logged("Invalid Faction ID: 3"));
    EXPECT_EQ(troop(kSoldier).faction, kOutlawFaction);
    troop(kSoldier).experience = 1234;
    EXPECT_EQ(compute(script::kOpStoreTroopExperience, 0, {kSoldier}), 1234);

    // The age is read back from the face key on a scale that ends at 1.0, so 150 is held to that
    // top value.
    ASSERT_TRUE(run(script::kOpSetTroopFaceAge, {kCompanion, 150}));
    EXPECT_FLOAT_EQ(resources::FaceKey(troop(kCompanion).face_key_1).get_age(), 1.0f);
    ASSERT_TRUE(run(script::kOpSetTroopFaceAge, {kCompanion, 0}));
    EXPECT_FLOAT_EQ(resources::FaceKey(troop(kCompanion).face_key_1).get_age(), 0.0f);

    troop(kRecruit).upgrade_troop = kSoldier;
    troop(kRecruit).upgrade_troop_2 = kVeteran;
    EXPECT_EQ(compute(script::kOpStoreTroopUpgrade, 0, {kRecruit, 0}), kSoldier);
    EXPECT_EQ(compute(script::kOpStoreTroopUpgrade, 0, {kRecruit, 1}), kVeteran);
    // Only 0 and 1 select an upgrade; index 2 leaves the destination as it was.
    EXPECT_EQ(compute(script::kOpStoreTroopUpgrade, kRecordsUntouched, {kRecruit, 2}), kRecordsUntouched);
}

TEST_F(TroopRecordsTest, GoldIsAddedAndRemovedNeverBelowZero)
{
    troop(kCompanion).gold = 100;
    ASSERT_TRUE(run(script::kOpAddTroopGold, {kCompanion, 50}));
    EXPECT_EQ(troop(kCompanion).gold, 150);
    // Taking 400 from 150 stops at 0 instead of leaving a debt of 250.
    ASSERT_TRUE(run(script::kOpRemoveTroopGold, {kCompanion, 400}));
    EXPECT_EQ(troop(kCompanion).gold, 0);
    // A negative removal must not turn into a gift of 10 gold.
    ASSERT_TRUE(run(script::kOpRemoveTroopGold, {kCompanion, -10}));
    EXPECT_EQ(troop(kCompanion).gold, 0);
}

}  // namespace
}  // namespace zyn::operations
