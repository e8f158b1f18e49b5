// The group window over the party window: the nine names listed from the
// ninth group down, the troop's group selected and changed at once by
// picking an entry, and a group renamed through the message window.

#include "windows/party/group_window.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/widgets/list_box.h"
#include "windows/party/party_window_fixture.h"

namespace zyn::windows {

namespace {

class GroupWindowTest : public PartyWindowTest {
protected:
    GroupWindow& open_group(int32_t troop_group)
    {
        script::get_troop(kPartyTestRecruit).troop_class = troop_group;
        fill(main_party(), {members(kPartyTestPlayer, 1), members(kPartyTestRecruit, 3)});
        PartyWindow& window = open(kPartyModeView);
        click_row(0, 0, 1);
        click(window.group_button);
        return *dynamic_cast<GroupWindow*>(ui::window_stack().window(ui::WindowId::group));
    }
    // The list builds its row buttons when it is drawn, which a headless
    // run never does: the entry is chosen as a row's click chooses it
    // (the drawn list is clicked in tests/gl_windows/gl_party_window_test.cpp).
    void pick(GroupWindow& group, int32_t entry)
    {
        ASSERT_NE(group.group_list, nullptr);
        group.group_list->set_int_value(entry);
        harness.frame();
    }
};

TEST_F(GroupWindowTest, AFirstGroupTroopOpensOnTheLastEntry)
{
    GroupWindow& group = open_group(0);
    EXPECT_EQ(group.group_list->get_int_value(), 8);
    EXPECT_EQ(group.group_list->items.front(), "Group 9");
    EXPECT_EQ(group.group_list->items.back(), "Group 1");
    EXPECT_EQ(text_of(group.information), "Recruit is in Group 1.");
}

TEST_F(GroupWindowTest, PickingTheFirstEntryPutsTheTroopInTheNinthGroup)
{
    GroupWindow& group = open_group(0);
    pick(group, 0);
    EXPECT_EQ(group.group_list->get_int_value(), 0);
    EXPECT_EQ(script::get_troop(kPartyTestRecruit).troop_class, 8);
    EXPECT_EQ(text_of(group.information), "Recruit is in Group 9.");
}

TEST_F(GroupWindowTest, AGroupOutsideTheNineShowsTheLastUntilAnotherIsPicked)
{
    GroupWindow& group = open_group(12);
    EXPECT_EQ(group.group_list->get_int_value(), 0);
    harness.frame();
    EXPECT_EQ(script::get_troop(kPartyTestRecruit).troop_class, 12);
}

TEST_F(GroupWindowTest, RenamingAGroupChangesItsEntryAndCancelKeepsIt)
{
    GroupWindow& group = open_group(1);
    click(group.rename_button);
    auto* message = dynamic_cast<MessageWindow*>(ui::window_stack().window(ui::WindowId::message));
    ASSERT_NE(message, nullptr);
    ASSERT_NE(message->text_field, nullptr);
    EXPECT_EQ(message->text_field->get_text(), "Group 2");
    message->text_field->set_text(core::EngineString("Pikes"));
    click(message->button1);
    EXPECT_EQ(game().group_names[1], "Pikes");
    EXPECT_EQ(group.group_list->items[7], "Pikes");
    EXPECT_EQ(group.group_name, "Pikes");
    click(group.rename_button);
    ASSERT_NE(message->text_field, nullptr);
    EXPECT_EQ(message->text_field->get_text(), "Pikes");
    message->text_field->set_text(core::EngineString("Spears"));
    click(message->button2);
    EXPECT_EQ(game().group_names[1], "Pikes");
    click(group.close_button);
    EXPECT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::party));
}

}  // namespace

}  // namespace zyn::windows
