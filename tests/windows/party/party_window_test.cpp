// The party window through the real window stack and UI manager: one pane
// with the party's skills in mode 0, the selection and what the info panel
// offers for it, members given and taken one, ten with Shift and all with
// Ctrl, upgrades one at a time and of a whole stack, the stack order with
// its seeds, Reset bringing back both parties and both leaders' gold, the
// limits and morale texts, and Done returning to the window it came from.

#include "windows/party/party_window.h"

#include <gtest/gtest.h>

#include <string>

#include "core/files/text_file_reader.h"
#include "scene/sites/site_table.h"
#include "script/records/presentation_kind.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"
#include "ui/widgets/list_box.h"
#include "ui/widgets/scroll_panel.h"
#include "campaign/economy/troop_costs.h"
#include "windows/party/party_window_fixture.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

using Stacks = std::vector<std::pair<int32_t, int32_t>>;

// Each test fills the main party, and often a second one, opens the window in one mode and clicks
// rows and buttons, then compares the parties' stacks, the troops' gold and the widgets' texts
// with what that mode should leave. The order matters: stacks, gold and seeds are set before
// opening, and a row is clicked before any button that acts on the selection. Results are read
// from the game's own parties, where the window writes its changes at once. Stack lists come back
// as troop and count pairs, with prisoners as negative counts.
class PartyWindowScreenTest : public PartyWindowTest {};

TEST_F(PartyWindowScreenTest, TheViewShowsOnePaneWithTheMembersAndTheSkills)
{
    fill(main_party(),
         {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 10, 2), prisoners(kPartyTestBandit, 3)});
    PartyWindow& window = open(kPartyModeView);
    EXPECT_EQ(window.pane_count, 1);
    EXPECT_NE(window.skills_panel, nullptr);
    EXPECT_EQ(window.panes[1], nullptr);
    // A label gives healthy members before the total: 10 recruits with 2 wounded read 8/10, while
    // a stack with no wounded shows the count alone.
    EXPECT_EQ(text_of(window.row_button(0, 0, 1)), "Recruit (8/10)");
    EXPECT_EQ(text_of(window.row_button(0, 1, 0)), "Bandit (3)");
    // Rows are counted within their own list, so the first prisoner row is 0, yet it stands for
    // party stack 2, behind the two member stacks.
    EXPECT_EQ(window.row_stack(0, 1, 0), 2);
    EXPECT_EQ(window.row_button(0, 0, 2), nullptr);
}

TEST_F(PartyWindowScreenTest, ThePlayersOwnRowCanNeitherBeDisbandedNorTalkedTo)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 4)});
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 0);
    EXPECT_EQ(window.selected_row, 0);
    EXPECT_FALSE(usable(window.release_button));
    EXPECT_FALSE(usable(window.talk_button));
    click_row(0, 0, 1);
    EXPECT_EQ(window.selected_row, 1);
    // Selecting a row must also release the one before it, so that just one button stays pressed.
    EXPECT_EQ(window.row_button(0, 0, 0)->get_int_value(), 0);
    EXPECT_EQ(window.row_button(0, 0, 1)->get_int_value(), 1);
    EXPECT_TRUE(usable(window.release_button));
    EXPECT_TRUE(usable(window.talk_button));
}

// What the info panel offers besides Release, by mode and selection: Talk
// only in the party's own view and never for the player's row; Move up
// from the third member stack and Move down up to the second-to-last, in
// the main party alone; the upgrade only on the player's side, for a
// stack with a tree and members ready.
TEST_F(PartyWindowScreenTest, TalkMoveAndUpgradeAreOfferedByModeAndSelection)
{
    struct OfferCase {
        int32_t mode, pane, list, row;
        bool talk, up, down, upgrade;
    };
    // Main party stacks are player 0, recruits 1, bandits 2 and prisoners 3. Row 1 may not move
    // up, since that would take the player's place, and row 2 may not move down, since only
    // prisoners follow it.
    const OfferCase cases[] = {
        {kPartyModeView, 0, 0, 0, false, false, false, false},  // the player
        {kPartyModeView, 0, 0, 1, true, false, true, true},     // recruits, two ready
        {kPartyModeView, 0, 0, 2, true, true, false, false},    // bandits: no tree
        {kPartyModeView, 0, 1, 0, true, false, false, false},   // a prisoner
        {kPartyModeExchange, 0, 0, 1, false, false, true, true},
        {kPartyModeExchange, 0, 0, 2, false, true, false, false},
        {kPartyModeExchange, 1, 0, 0, false, false, false, false},  // the other party's ready recruits
        {kPartyModeAfterBattle, 0, 0, 1, false, false, true, true},
    };
    for (const OfferCase& c : cases) {
        fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 3, 0, 2),
                            members(kPartyTestBandit, 2), prisoners(kPartyTestBandit, 1)});
        // All four recruits here are ready and have a tree, so the missing upgrade in pane 1 can
        // only come from the side they are on.
        fill(second_party(), {members(kPartyTestRecruit, 4, 0, 4), members(kPartyTestBandit, 1)});
        PartyWindow& window = open(c.mode);
        click_row(c.pane, c.list, c.row);
        const std::string where = "mode " + std::to_string(c.mode) + " pane " + std::to_string(c.pane) + " list " +
                                  std::to_string(c.list) + " row " + std::to_string(c.row);
        // The buttons say nothing about a case unless its row was really selected, so a missed
        // click stops the test here.
        ASSERT_EQ(window.selected_row, c.row) << where;
        EXPECT_EQ(usable(window.talk_button), c.talk) << where;
        EXPECT_EQ(usable(window.move_up_button), c.up) << where;
        EXPECT_EQ(usable(window.move_down_button), c.down) << where;
        EXPECT_EQ(usable(window.upgrade_buttons[0]), c.upgrade) << where;
        // The window is closed after each case, so the next one opens it anew in its own mode with
        // no selection carried over.
        ui::window_stack().pop();
    }
}

TEST_F(PartyWindowScreenTest, GivingAWoundedMemberMovesItsWound)
{
    // All five recruits are wounded, so whichever one is given must take a wound along: 5 of 5
    // becomes 4 of 4 here and 1 of 1 on the other side.
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 5, 5)});
    // The merchant holds stack 0 of the other party, so the recruit given arrives as stack 1.
    fill(second_party(), {members(kPartyTestMerchant, 1)});
    game().request_extra = game().second_party;
    PartyWindow& window = open(kPartyModeExchange);
    ASSERT_EQ(window.pane_count, 2);
    click_row(0, 0, 1);
    ASSERT_TRUE(usable(window.release_button));
    click(window.release_button);
    EXPECT_EQ(main_party().get_stack(1).count, 4);
    EXPECT_EQ(main_party().get_stack(1).wounded, 4);
    EXPECT_EQ(second_party().get_stack(1).wounded, 1);
    EXPECT_EQ(text_of(window.row_button(1, 0, 1)), "Recruit (0/1)");
}

TEST_F(PartyWindowScreenTest, ShiftGivesTenAndCtrlTheWholeStack)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 25)});
    fill(second_party(), {members(kPartyTestMerchant, 1)});
    game().request_extra = game().second_party;
    PartyWindow& window = open(kPartyModeExchange);
    click_row(0, 0, 1);
    click(window.release_button);
    EXPECT_EQ(main_party().get_stack(1).count, 24);
    // Ten go at once: 24 less 10 leaves 14, and the other side, which already had one, holds 11.
    click_holding(kPartyTestKeyLeftShift, window.release_button);
    EXPECT_EQ(main_party().get_stack(1).count, 14);
    EXPECT_EQ(second_party().get_stack(1).count, 11);
    click_holding(kPartyTestKeyLeftCtrl, window.release_button);
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}}));
    EXPECT_EQ(stacks_of(second_party()), (Stacks{{kPartyTestMerchant, 1}, {kPartyTestRecruit, 25}}));
    EXPECT_FALSE(window.has_selection()) << "the emptied stack's row is no longer selected";
    // Taken back whole, the counters of this opening cancel out.
    click_row(1, 0, 1);
    // The same button works in both directions: with a row of pane 1 selected it brings members
    // back to the main party.
    click_holding(kPartyTestKeyLeftCtrl, window.release_button);
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 25}}));
    EXPECT_EQ(main_party().get_stack(1).reserved, 0);
}

TEST_F(PartyWindowScreenTest, SellingPrisonersPaysThePlayerAndResetTakesItBack)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 2), prisoners(kPartyTestBandit, 4)});
    fill(second_party(), {members(kPartyTestVeteran, 7)});  // emptied for the sale
    script::get_troop(kPartyTestPlayer).gold = 100;
    script::get_troop(kPartyTestMerchant).gold = 30;
    // This seed belongs to member 0 of stack 1 and is set before opening, so it is the value Reset
    // has to bring back.
    set_seed(1, 0, 41);
    PartyWindow& window = open(kPartyModeSellPrisoners, kPartyTestMerchant);
    EXPECT_EQ(second_party().stack_count, 0);
    click_row(0, 1, 0);
    ASSERT_TRUE(usable(window.release_button));
    // Shift asks for ten but only four prisoners are there, so the whole stack goes. The player's
    // gold rises from 100 to 180, 20 for each prisoner, while the merchant's 30 cannot cover the
    // 80 and ends at 0.
    click_holding(kPartyTestKeyLeftShift, window.release_button);
    EXPECT_EQ(script::get_troop(kPartyTestPlayer).gold, 180);
    EXPECT_EQ(script::get_troop(kPartyTestMerchant).gold, 0) << "the partner pays what it has, never less than 0";
    EXPECT_EQ(stacks_of(second_party()), (Stacks{{kPartyTestBandit, -4}}));
    // The seed is overwritten after the sale, so finding 41 again proves that Reset restores the
    // seeds as well as the stacks and the gold.
    set_seed(1, 0, 99);
    // The second round shows that a Reset does not use up the saved state: pressing it again with
    // nothing left to undo must give the same result.
    for (int32_t round = 0; round < 2; ++round) {
        click(window.reset_button);
        EXPECT_EQ(script::get_troop(kPartyTestPlayer).gold, 100);
        EXPECT_EQ(script::get_troop(kPartyTestMerchant).gold, 30);
        EXPECT_EQ(stacks_of(main_party()),
                  (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 2}, {kPartyTestBandit, -4}}));
        // Reset goes back to the party as the opening left it, emptied for the sale, and not to
        // the seven veterans it held before.
        EXPECT_EQ(second_party().stack_count, 0);
        EXPECT_EQ(seed(1, 0), 41);
        EXPECT_FALSE(window.has_selection());
    }
}

TEST_F(PartyWindowScreenTest, AnUpgradeTakesOneReadyMemberAndItsSeed)
{
    // Five recruits, one of them wounded and two ready to upgrade.
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 5, 1, 2)});
    // Member 4 is the last of the five, the one that leaves the stack when it shrinks to four. Its
    // seed must turn up as member 0 of the new veteran stack.
    set_seed(1, 4, 555);
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 1);
    ASSERT_TRUE(usable(window.upgrade_buttons[0]));
    EXPECT_EQ(text_of(window.upgrade_info), "2 ready to upgrade");
    click(window.upgrade_buttons[0]);
    // The upgraded member gets a stack of its own behind the recruits, and the ready count drops
    // from 2 to 1 with it.
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 4}, {kPartyTestVeteran, 1}}));
    EXPECT_EQ(main_party().get_stack(1).upgradable, 1);
    EXPECT_EQ(main_party().get_stack(1).wounded, 1) << "a healthy member goes while healthy ones remain";
    EXPECT_EQ(main_party().get_stack(2).wounded, 0);
    EXPECT_EQ(seed(2, 0), 555);
    // With Ctrl the last ready member goes too, to the second tree this time.
    click_holding(kPartyTestKeyLeftCtrl, window.upgrade_buttons[1]);
    EXPECT_EQ(stacks_of(main_party()),
              (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 3}, {kPartyTestVeteran, 1}, {kPartyTestArcher, 1}}));
    EXPECT_FALSE(usable(window.upgrade_buttons[0])) << "nobody is ready any more";
}

TEST_F(PartyWindowScreenTest, AStackReadyWholeIsUpgradedInPlace)
{
    // All three recruits are ready, and the bandits behind them show whether the stack keeps its
    // place.
    fill(main_party(),
         {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 3, 1, 3), members(kPartyTestBandit, 2)});
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 1);
    click_holding(kPartyTestKeyLeftCtrl, window.upgrade_buttons[0]);
    // The stack changes its troop where it stands. Had it been emptied and added anew, the
    // veterans would come after the bandits. The wound stays with the stack, while the ready count
    // falls to 0.
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}, {kPartyTestVeteran, 3}, {kPartyTestBandit, 2}}));
    EXPECT_EQ(main_party().get_stack(1).upgradable, 0);
    EXPECT_EQ(main_party().get_stack(1).wounded, 1);
}

TEST_F(PartyWindowScreenTest, WhileHiringOnlyAWholeReadyStackIsUpgraded)
{
    // One stack is partly ready, 2 of 5, and the other wholly, 3 of 3, so the two sides of the
    // rule can be compared in one opening.
    fill(main_party(),
         {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 5, 0, 2), members(kPartyTestBandit, 3, 0, 3)});
    // The bandit has no upgrade in the fixture's table, so it gets one here for the wholly ready
    // stack.
    script::get_troop(kPartyTestBandit).upgrade_troop = kPartyTestVeteran;
    const int32_t mercenaries = game().parties.create_party();
    fill(*game().get_party(mercenaries), {members(kPartyTestMerchant, 1)});
    game().mercenary_source_party = mercenaries;
    PartyWindow& window = open(kPartyModeHire, kPartyTestMerchant);
    click_row(0, 0, 1);
    // While hiring, the release is blocked for the party's own recruits.
    EXPECT_TRUE(window.release_blocked);
    // In the view mode a plain click upgrades one ready member, but here the click must leave both
    // the troop and the ready count of 2 alone.
    click(window.upgrade_buttons[0]);
    EXPECT_EQ(main_party().get_stack(1).troop, kPartyTestRecruit) << "no single member is upgraded";
    EXPECT_EQ(main_party().get_stack(1).upgradable, 2);
    click_row(0, 0, 2);
    // With every bandit ready, Ctrl turns the whole stack into veterans in its place.
    click_holding(kPartyTestKeyLeftCtrl, window.upgrade_buttons[0]);
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 5}, {kPartyTestVeteran, 3}}));
}

TEST_F(PartyWindowScreenTest, MovingAStackCarriesItsSeedsAndTheSelection)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 2), members(kPartyTestBandit, 2),
                        members(kPartyTestVeteran, 2)});
    // Different seeds on the two neighbours show that they are swapped and not merely copied over
    // each other.
    set_seed(1, 0, 10);
    set_seed(2, 0, 20);
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 1);
    EXPECT_FALSE(usable(window.move_up_button)) << "the first stack stays first";
    ASSERT_TRUE(usable(window.move_down_button));
    // The order goes from recruit, bandit, veteran to bandit, recruit, veteran. The selection
    // follows the recruits from row 1 to row 2, so the next click moves the same stack again.
    click(window.move_down_button);
    EXPECT_EQ(main_party().get_stack(2).troop, kPartyTestRecruit);
    EXPECT_EQ(seed(2, 0), 10);
    EXPECT_EQ(seed(1, 0), 20);
    EXPECT_EQ(window.selected_row, 2);
    EXPECT_EQ(window.row_button(0, 0, 2)->get_int_value(), 1);
    EXPECT_TRUE(usable(window.move_up_button));
    click(window.move_down_button);
    EXPECT_EQ(window.selected_row, 3);
    EXPECT_FALSE(usable(window.move_down_button)) << "the last member stack moves down no further";
    // Back from row 3 to row 2: the recruits change places with the veterans, and the bandits in
    // stack 1 are not touched.
    click(window.move_up_button);
    EXPECT_EQ(main_party().get_stack(2).troop, kPartyTestRecruit);
    EXPECT_EQ(window.selected_row, 2);
}

TEST_F(PartyWindowScreenTest, ThePaneTellsTheLimitsAndTheMorale)
{
    script::Troop& player = script::get_troop(kPartyTestPlayer);
    // The attribute, the skills and the gold are set before opening, so the texts checked below
    // are built from them.
    player.set_attribute(script::kAttributeCharisma, 8);
    player.set_skill_level(kPartyTestLeadership, 2);
    player.set_skill_level(kPartyTestPrisonerManagement, 3);
    player.gold = 250;
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 6), prisoners(kPartyTestBandit, 2)});
    main_party().morale = 0.59f;
    PartyWindow& window = open(kPartyModeView);
    // The company counts the player and the six recruits, 7 in all. The two prisoners are left out
    // and counted against their own limit.
    EXPECT_EQ(text_of(window.companion_limit_text), "Company: 7 / 34");
    EXPECT_EQ(text_of(window.prisoner_limit_text), "Prisoners: 2 / 15");
    EXPECT_EQ(text_of(window.gold_text), "Gold: 250 denars");
    // Only the word for the morale is looked up inside the text, so the wording around it may
    // change freely.
    EXPECT_NE(text_of(window.party_morale).find("ui_average"), std::string::npos) << text_of(window.party_morale);
}

TEST_F(PartyWindowScreenTest, DoneAndEscapeReturnToTheMenu)
{
    fill(main_party(), {members(kPartyTestPlayer, 1)});
    PartyWindow& window = open(kPartyModeView);
    click(window.done_button);
    EXPECT_EQ(opened, (std::vector<int32_t>{kPartyTestMenu}));
    open(kPartyModeView);
    // Key 1 is Escape. The list is not cleared in between, so a second entry for the menu shows
    // that it leaves by the same way as Done.
    harness.press_key(1);
    EXPECT_EQ(opened, (std::vector<int32_t>{kPartyTestMenu, kPartyTestMenu}));
}

TEST_F(PartyWindowScreenTest, TheGroupButtonOpensTheGroupWindowForTheTroop)
{
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 3)});
    // Classes count from 0 and the fixture's group names from 1, so class 2 is shown as Group 3.
    script::get_troop(kPartyTestRecruit).troop_class = 2;
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 1);
    EXPECT_EQ(text_of(window.group_button), "Group 3");
    click(window.group_button);
    auto* group = dynamic_cast<GroupWindow*>(ui::window_stack().window(ui::WindowId::group));
    ASSERT_NE(group, nullptr);
    // The group window has to be the last on the stack, and it must have been handed the selected
    // troop.
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::group));
    EXPECT_EQ(group->troop, kPartyTestRecruit);
    EXPECT_EQ(group->group_list->get_int_value(), 6);
}

TEST_F(PartyWindowScreenTest, TalkStartsTheMeetingAndComesBackHere)
{
    // Without the meeting's site no mission starts: the window's side alone is seen here.
    scene::clear_sites();
    fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestCompanion, 1)});
    PartyWindow& window = open(kPartyModeView);
    click_row(0, 0, 1);
    ASSERT_TRUE(usable(window.talk_button));
    click(window.talk_button);
    EXPECT_EQ(opened, (std::vector<int32_t>{ui::window_slot(ui::WindowId::conversation)}));
    // The conversation is told to come back to the party window, not to the menu this window was
    // opened from.
    EXPECT_EQ(ui::window_stack().window(ui::WindowId::conversation)->next_window, ui::window_slot(ui::WindowId::party));
}

TEST_F(PartyWindowScreenTest, HiringPaysThePartnerAndIsRefusedWithoutTheGold)
{
    fill(main_party(), {members(kPartyTestPlayer, 1)});
    const int32_t mercenaries = game().parties.create_party();
    // Pane 1 shows this mercenary party. The merchant fills row 0, so the recruits for hire are in
    // row 1.
    fill(*game().get_party(mercenaries), {members(kPartyTestMerchant, 1), members(kPartyTestRecruit, 3)});
    game().mercenary_source_party = mercenaries;
    const int32_t cost = campaign::get_troop_join_cost(kPartyTestRecruit);
    // With a cost of 0 the gold would never run out and the refusal below could not happen.
    ASSERT_GT(cost, 0);
    // Enough for one recruit but not for two: at a cost of 25 the player has 37, and 12 are left
    // after the first.
    script::get_troop(kPartyTestPlayer).gold = cost + cost / 2;
    PartyWindow& window = open(kPartyModeHire, kPartyTestMerchant);
    click_row(1, 0, 1);
    ASSERT_TRUE(usable(window.release_button));
    // Ctrl asks for all three recruits, but each must be paid for, so the hiring stops after the
    // first and the partner has received exactly one cost.
    click_holding(kPartyTestKeyLeftCtrl, window.release_button);
    EXPECT_EQ(script::get_troop(kPartyTestPlayer).gold, cost / 2) << "one hired, then the gold ran out";
    EXPECT_EQ(script::get_troop(kPartyTestMerchant).gold, cost);
    EXPECT_EQ(stacks_of(main_party()), (Stacks{{kPartyTestPlayer, 1}, {kPartyTestRecruit, 1}}));
    EXPECT_FALSE(usable(window.release_button));
    EXPECT_EQ(text_of(window.warning_text).find("ui_notification_cant_hire") != std::string::npos, true)
        << text_of(window.warning_text);
}

TEST_F(PartyWindowScreenTest, DoneAfterABattleOutsideAMenuSetsTheLeftoversFree)
{
    // With no menu current, -1, the other party is emptied on Done. With menu 3 current both its
    // stacks, the members and the prisoners, are kept.
    struct DoneCase {
        int32_t current_menu;
        int32_t stacks_left;
    } const cases[] = {{-1, 0}, {3, 2}};  // a menu of the flow's still deals with them
    for (const DoneCase& c : cases) {
        fill(main_party(), {members(kPartyTestPlayer, 1)});
        // Filled again for each case, because Done empties this party in the first one.
        fill(second_party(), {members(kPartyTestBandit, 4), prisoners(kPartyTestRecruit, 2)});
        campaign::game_flow().current_menu = c.current_menu;
        PartyWindow& window = open(kPartyModeAfterBattle);
        // Cleared so that the check below sees only what Done opens, not the menu from the round
        // before.
        opened.clear();
        click(window.done_button);
        EXPECT_EQ(second_party().stack_count, c.stacks_left) << c.current_menu;
        EXPECT_EQ(opened, (std::vector<int32_t>{kPartyTestMenu}));
    }
}

TEST_F(PartyWindowScreenTest, PresentationsStartLatestFirstAndEndAfterTheirTime)
{
    std::string text = "presentationsfile version 1\n2\n";
    text += "prsnt_party_first 0 0\n0\n";
    // Only the second presentation carries the flag that lets it keep running, which is what
    // allows the first to start on top of it.
    text += "prsnt_party_second " + std::to_string(script::kPresentationKeepsRunning) + " 0\n0\n";
    core::TextFileReader reader;
    open_text(reader, text);
    script::read_presentations(reader);
    fill(main_party(), {members(kPartyTestPlayer, 1)});
    PartyWindow& window = open(kPartyModeView);
    // The pending screens work as a stack: 0 is pushed before 1, so 1 starts in the next frame and
    // 0 in the frame after, one start per frame.
    game().push_pending_screen(kPendingPresentation, 0);
    game().push_pending_screen(kPendingPresentation, 1);
    harness.frame();
    ASSERT_EQ(window.running_presentations.size(), 1u);
    EXPECT_EQ(window.running_presentations[0]->kind_id, 1);
    harness.frame();
    ASSERT_EQ(window.running_presentations.size(), 2u) << "the second keeps running over the first";
    EXPECT_EQ(window.running_presentations[1]->kind_id, 0);
    // Twelve steps of 0.1 come to 1.2 seconds, a little over the second both need to end.
    for (int32_t i = 0; i < 12; ++i)
        harness.frame(0.1f);
    EXPECT_TRUE(window.running_presentations.empty()) << "a second later both have ended";
    // The kinds are read into a table that is not part of this test object, so the test empties it
    // when done.
    script::clear_presentations();
}

}  // namespace

}  // namespace zyn::windows
