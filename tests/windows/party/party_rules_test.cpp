// The party window's rules without its widgets: the Release label and
// availability by mode and selection, the click counts, moving one member
// with its wounds and transfer counter, the morale words, the limits the
// window shows and the heroes that provide the party skills.

#include "windows/party/party_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "config/campaign_settings.h"
#include "support/settings_guard.h"
#include "windows/party/party_window_fixture.h"

namespace zyn::windows {

namespace {

// Checks the party window's rules by calling them directly on parties the fixture fills, with no
// window opened. Tables of cases cover the release button, the click counts, the morale words and
// the row texts. The transfer tests change two parties in the shared game state and then read back
// counts, wounds, transfer counters and the seeds kept per stack. The remaining tests set skills,
// attributes or hit points on the global troops before asking for limits or skill providers,
// because the rules read those troops through the stacks.
struct ReleaseCase {
    int32_t mode;
    int32_t pane;
    int32_t list;
    int32_t row;
    bool prisoner;
    const char* label;
    bool available;
};

// Adds nothing to the party window fixture; it reuses its troops, parties and seed helpers under a
// test name of its own.
class PartyRulesTest : public PartyWindowTest {};

TEST_F(PartyRulesTest, ReleaseIsNamedAndOfferedByModeAndSelection)
{
    // Hiring from the mercenaries (mode 3, pane 1) costs the recruit's join cost.
    script::get_troop(kPartyTestPlayer).gold = 0;
    // List 0 holds members and list 1 prisoners. The same recruit is passed for every case, so a
    // blocked row 0 comes from its position and not from the troop standing there. Lack of gold
    // blocks hiring only in the hire mode: the last row offers a hire after a battle although the
    // player has no gold.
    const ReleaseCase cases[] = {
        {kPartyModeView, 0, 0, 0, false, "ui_disband", false},  // the player's own row
        {kPartyModeView, 0, 0, 1, false, "ui_disband", true},
        {kPartyModeView, 0, 1, 0, true, "ui_disband", true},
        {kPartyModeBattleView, 0, 0, 0, false, "ui_disband", false},
        {kPartyModeExchange, 0, 0, 0, false, "ui_give", false},
        {kPartyModeExchange, 0, 0, 2, false, "ui_give", true},
        {kPartyModeExchange, 1, 0, 0, false, "ui_take", false},
        {kPartyModeExchange, 1, 1, 0, true, "ui_take", true},
        {kPartyModeExchangeAll, 0, 0, 0, false, "ui_give", true},  // even the first stack
        {kPartyModeExchangeAll, 1, 0, 0, false, "ui_take", true},
        {kPartyModeGiveOnly, 0, 0, 1, false, "ui_give", true},
        {kPartyModeGiveOnly, 0, 0, 0, false, "ui_give", false},
        {kPartyModeGiveOnly, 0, 1, 0, true, "ui_give", false},   // prisoners are not given
        {kPartyModeGiveOnly, 1, 0, 1, false, "ui_take", false},  // nothing can be taken
        {kPartyModeSellPrisoners, 0, 1, 0, true, "ui_sell", true},
        {kPartyModeSellPrisoners, 0, 0, 1, false, "ui_sell", false},
        {kPartyModeSellPrisoners, 1, 1, 0, true, "ui_sell", false},
        {kPartyModeHire, 0, 0, 1, false, "ui_hire", true},
        {kPartyModeHire, 1, 0, 0, false, "ui_hire", false},  // the player cannot pay
        {kPartyModeAfterBattle, 0, 0, 1, false, "ui_uncapture", true},
        {kPartyModeAfterBattle, 1, 1, 0, true, "ui_capture", true},
        {kPartyModeAfterBattle, 1, 0, 0, false, "ui_hire", true},
    };
    for (const ReleaseCase& c : cases) {
        const PartyReleaseRule rule = party_release_rule(c.mode, c.pane, c.list, c.row, kPartyTestRecruit, c.prisoner);
        EXPECT_STREQ(rule.label, c.label) << "mode " << c.mode << " pane " << c.pane << " row " << c.row;
        EXPECT_EQ(rule.available, c.available)
            << "mode " << c.mode << " pane " << c.pane << " list " << c.list << " row " << c.row;
    }
    // This flag tells a refusal for lack of money apart from a row that cannot be released for
    // other reasons.
    EXPECT_TRUE(party_release_rule(kPartyModeHire, 1, 0, 0, kPartyTestRecruit, false).hire_refused);
    // Gold is the only thing changed, so it alone must turn the same selection available.
    script::get_troop(kPartyTestPlayer).gold = 10000;
    EXPECT_TRUE(party_release_rule(kPartyModeHire, 1, 0, 0, kPartyTestRecruit, false).available);
}

TEST_F(PartyRulesTest, ControlMovesTheStackAndShiftAtMostTen)
{
    // Shift moves the smaller of ten and the stack: 10 out of 15, but 4 out of 4. Control takes
    // the whole stack and wins when both keys are held.
    struct CountCase {
        int32_t count;
        bool ctrl;
        bool shift;
        int32_t moved;
    } const cases[] = {
        {15, false, false, 1}, {15, false, true, 10}, {4, false, true, 4}, {15, true, false, 15}, {15, true, true, 15}};
    for (const CountCase& c : cases)
        EXPECT_EQ(party_release_count(c.count, c.ctrl, c.shift), c.moved) << c.count << c.ctrl << c.shift;
}

TEST_F(PartyRulesTest, AMovedWoundedMemberStaysWoundedAndLeavesItsExperience)
{
    // The numbers after the troop are count, wounded and upgradable: three recruits, two of them
    // wounded and one ready for an upgrade.
    campaign::PartyStack veterans = members(kPartyTestRecruit, 3, 2, 1);
    veterans.experience = 40.0f;
    fill(main_party(), {members(kPartyTestPlayer, 1), veterans});
    fill(second_party(), {members(kPartyTestBandit, 1)});
    // The result tells whether the source stack is gone. Two recruits remain here, so it is false,
    // and stack index 1 still means the same stack.
    EXPECT_FALSE(transfer_one_member(game(), game().main_party, 1, game().second_party));
    const campaign::PartyStack& left = main_party().get_stack(1);
    EXPECT_EQ(left.count, 2);
    // One of the two wounded goes although a healthy recruit was there to move, leaving 2 members
    // with 1 wounded.
    EXPECT_EQ(left.wounded, 1);
    // The next line reads stack 1, so the test must stop here if no stack was added.
    ASSERT_EQ(second_party().stack_count, 2);
    const campaign::PartyStack& joined = second_party().get_stack(1);
    EXPECT_EQ(joined.troop, kPartyTestRecruit);
    EXPECT_EQ(joined.count, 1);
    EXPECT_EQ(joined.wounded, 1);
    // The upgrade stays behind, as does the experience: the new stack starts with none of either.
    EXPECT_EQ(joined.upgradable, 0);
    EXPECT_EQ(joined.experience, 0.0f);
    EXPECT_EQ(joined.reserved, 1) << "one member came over in this window";
    // Taken back, the member undoes its own transfer: neither side counts it.
    EXPECT_TRUE(transfer_one_member(game(), game().second_party, 1, game().main_party));
    // The returned member was the last of its stack, so the stack disappears and the call above
    // reports true.
    EXPECT_EQ(second_party().stack_count, 1);
    EXPECT_EQ(main_party().get_stack(1).count, 3);
    // The counter nets out: one transfer there and one back leave 0, not 2.
    EXPECT_EQ(main_party().get_stack(1).reserved, 0);
    // The wound comes back too: 1 wounded left behind plus 1 returned makes 2.
    EXPECT_EQ(main_party().get_stack(1).wounded, 2);
}

TEST_F(PartyRulesTest, AMovedMemberJoinsBeforeThePrisoners)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 2)});
    // The party already ends in a prisoner stack, so simply appending the recruit would put a
    // member behind the prisoners.
    fill(second_party(), {members(kPartyTestMerchant, 1), prisoners(kPartyTestBandit, 3)});
    transfer_one_member(game(), game().main_party, 1, game().second_party);
    // Prisoner stacks are listed with negative counts, so -3 stands for three captured bandits.
    // The new recruit goes after the existing members and before the first prisoner.
    EXPECT_EQ(stacks_of(second_party()), (std::vector<std::pair<int32_t, int32_t>>{{kPartyTestMerchant, 1},
                                                                                   {kPartyTestRecruit, 1},
                                                                                   {kPartyTestBandit, -3}}));
}

TEST_F(PartyRulesTest, RemovingTheLastMemberMovesTheSeedsOfTheStacksAfterIt)
{
    // The recruit stack has a single member, so moving it removes stack 1 and the bandits slide
    // from index 2 to 1.
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 1), members(kPartyTestBandit, 2)});
    // Seeds are stored by stack index and position in the stack. Without moving along, the bandits
    // at their new index would pick up the seeds of the removed recruit.
    set_seed(2, 0, 700);
    set_seed(2, 1, 701);
    EXPECT_TRUE(transfer_one_member(game(), game().main_party, 1, game().second_party));
    EXPECT_EQ(seed(1, 0), 700);
    EXPECT_EQ(seed(1, 1), 701);
}

TEST_F(PartyRulesTest, SwappingStacksSwapsTheirSeedRows)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 2), members(kPartyTestBandit, 2)});
    set_seed(1, 0, 100);
    set_seed(2, 0, 200);
    // The last argument is a distance and not a second index: stack 1 trades places with the stack
    // one further on.
    swap_party_stacks(game(), game().main_party, 1, 1);
    EXPECT_EQ(main_party().get_stack(1).troop, kPartyTestBandit);
    EXPECT_EQ(seed(1, 0), 200);
    // Both directions are checked, because a plain copy would leave 200 in both rows.
    EXPECT_EQ(seed(2, 0), 100);
}

TEST_F(PartyRulesTest, MoraleWordsChangeAtTheirThresholds)
{
    // A threshold belongs to the word above it: 0.59 is still average, while 0.6 is already above
    // average.
    struct MoraleCase {
        float morale;
        const char* word;
    } const cases[] = {{0.0f, "ui_terrible"},       {0.1f, "ui_very_low"}, {0.25f, "ui_low"},
                       {0.39f, "ui_below_average"}, {0.45f, "ui_average"}, {0.59f, "ui_average"},
                       {0.6f, "ui_above_average"},  {0.7f, "ui_high"},     {0.85f, "ui_very_high"},
                       {0.9f, "ui_excellent"},      {1.0f, "ui_excellent"}};
    for (const MoraleCase& c : cases) {
        EXPECT_STREQ(party_morale_key(c.morale), c.word) << c.morale;
        // The troop version takes whole percents. Adding a half before the cast rounds, as 0.59
        // times 100 may land just under 59 and would otherwise be cut to 58.
        EXPECT_STREQ(troop_morale_key(static_cast<int64_t>(c.morale * 100.0f + 0.5f)), c.word) << c.morale;
    }
    // NaN compares false with every threshold, so it falls through to the last word.
    EXPECT_STREQ(party_morale_key(std::numeric_limits<float>::quiet_NaN()), "ui_excellent");
}

TEST_F(PartyRulesTest, TheLimitsComeFromTheLeadersLeadershipCharismaAndPrisonerManagement)
{
    script::Troop& player = script::get_troop(kPartyTestPlayer);
    player.set_attribute(script::kAttributeCharisma, 8);
    player.set_skill_level(kPartyTestLeadership, 2);
    player.set_skill_level(kPartyTestPrisonerManagement, 3);
    // The player is the only stack, so both limits come from the values set above and no other
    // troop can add to them.
    fill(main_party(), {members(kPartyTestPlayer, 1)});
    EXPECT_EQ(party_window_companion_limit(main_party()), 34);
    EXPECT_EQ(party_window_prisoner_limit(main_party()), 15);
}

TEST_F(PartyRulesTest, AWoundedHeroProvidesNoPartySkill)
{
    // The number is just a skill index, set on both heroes so that they compete for it.
    constexpr int32_t kSkill = 7;
    script::get_troop(kPartyTestPlayer).set_skill_level(kSkill, 4);
    script::get_troop(kPartyTestCompanion).set_skill_level(kSkill, 2);
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestCompanion, 1), members(kPartyTestRecruit, 5)});
    // The result is a stack index and not a troop id: 0 is the player, whose level 4 beats the
    // companion's 2.
    EXPECT_EQ(party_skill_provider(main_party(), kSkill), 0);
    script::get_troop(kPartyTestPlayer).hit_points = 1.0f;  // below the player's threshold of 5
    // The lower level takes over once the better hero is wounded.
    EXPECT_EQ(party_skill_provider(main_party(), kSkill), 1);
    script::get_troop(kPartyTestCompanion).hit_points = 10.0f;  // below a hero's threshold of 15
    // With both heroes out, -1 reports that there is no provider. The five recruits do not step
    // in.
    EXPECT_EQ(party_skill_provider(main_party(), kSkill), -1);
}

TEST_F(PartyRulesTest, OfTwoEqualHeroesTheFirstProvidesTheSkill)
{
    constexpr int32_t kSkill = 9;
    script::get_troop(kPartyTestPlayer).set_skill_level(kSkill, 3);
    script::get_troop(kPartyTestCompanion).set_skill_level(kSkill, 3);
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestCompanion, 1)});
    // A later hero needs a strictly higher level to take over, so on a tie the earlier stack keeps
    // the skill.
    EXPECT_EQ(party_skill_provider(main_party(), kSkill), 0);
}

TEST_F(PartyRulesTest, RowTextsTellTheWoundedAndTheUpgradable)
{
    script::get_troop(kPartyTestCompanion).hit_points = 10.0f;
    script::get_troop(kPartyTestPlayer).hit_points = 10.0f;  // wounded for a hero, not for the player
    // An unspent skill point is what puts the plus sign on the player's row, where a regular stack
    // gets it from its upgradable members.
    script::get_troop(kPartyTestPlayer).skill_points = 1;
    // Member stacks show healthy out of total, so 10 with 2 wounded reads 8/10, while prisoners
    // show just their total. The wounded flag is set for a wounded hero's row; a regular stack
    // with wounded members leaves it false.
    struct RowCase {
        campaign::PartyStack stack;
        const char* text;
        bool wounded;
    } const cases[] = {
        {members(kPartyTestRecruit, 10, 2), "Recruit (8/10)", false},
        {members(kPartyTestRecruit, 10), "Recruit (10)", false},
        {members(kPartyTestRecruit, 10, 0, 3), "Recruit (10) +", false},
        {prisoners(kPartyTestBandit, 6, 2), "Bandit (6)", false},
        // 10 of 35 + 5 strength hit points.
        {members(kPartyTestCompanion, 1), "Companion (wounded, 25%)", true},
        {members(kPartyTestPlayer, 1), "Player (25%) +", false},
    };
    for (const RowCase& c : cases) {
        // The row text function reports through this variable, so it starts fresh for each case
        // and cannot carry over the companion's true.
        bool wounded = false;
        EXPECT_EQ(std::string(party_member_row_text(c.stack, wounded).c_str()), c.text);
        EXPECT_EQ(wounded, c.wounded) << c.text;
    }
}

}  // namespace

}  // namespace zyn::windows
