// Quest state changes: which status each change leaves from each status,
// and the line the player is shown, in the change's colour.

#include "campaign/economy/quest_notifications.h"

#include <gtest/gtest.h>

#include "campaign/economy/economy_fixture.h"
#include "core/tasks/game_clock.h"

namespace zyn::campaign {
namespace {

// Indices into the campaign's quests, which SetUp sizes to two; a further quest needs a larger
// resize there as well.
constexpr int32_t kOnce = 0;
constexpr int32_t kRepeatable = 1;

class QuestNotificationTest : public EconomyTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since it creates the Game whose quests are filled in
        // below.
        EconomyTest::SetUp();
        Game& campaign = *game();
        campaign.quests.resize(2);
        campaign.quests[kOnce].display_name = "Find the Bell";
        campaign.quests[kRepeatable].display_name = "Hunt Wolves";
        campaign.quests[kRepeatable].flags = kQuestRepeatable;
        // The clock ticks are global and outlive the Game, so a test that moves the campaign clock
        // would leak its time into later tests unless TearDown puts the old value back.
        m_saved_clock = core::clock_ticks[core::kCampaignClock];
    }
    void TearDown() override
    {
        core::clock_ticks[core::kCampaignClock] = m_saved_clock;
        EconomyTest::TearDown();
    }

    Quest& quest(int32_t index) { return game()->quests[static_cast<size_t>(index)]; }

private:
    uint64_t m_saved_clock = 0;
};

constexpr uint32_t kRunning = kQuestRunning;
constexpr uint32_t kDone = kQuestCompleted;
// Winning or losing sets two bits at once; concluding a quest by itself sets only kQuestConcluded,
// as the last row of the table shows.
constexpr uint32_t kWon = kQuestSucceeded | kQuestConcluded;
constexpr uint32_t kLost = kQuestFailed | kQuestConcluded;

enum Change { kStart, kComplete, kSucceed, kFail, kCancel, kConclude };

void apply(Change change, int32_t index)
{
    switch (change) {
    case kStart:
        start_quest(index, 0);
        break;
    case kComplete:
        complete_quest(index);
        break;
    case kSucceed:
        succeed_quest(index);
        break;
    case kFail:
        fail_quest(index);
        break;
    case kCancel:
        cancel_quest(index);
        break;
    case kConclude:
        conclude_quest(index);
        break;
    }
}

TEST_F(QuestNotificationTest, EachChangeLeavesItsStatusAndShowsItsLine)
{
    // The status before is written straight into the quest, so a row can start from any mix of
    // bits without the changes that would lead there.
    struct Case {
        const char* what;
        int32_t quest;
        uint32_t before;
        Change change;
        uint32_t after;
        const char* line;  // "" for none
    };
    // Starting replaces the whole status: kDone | kWon becomes just kRunning. Completing swaps
    // kRunning for kDone and keeps the result bits, but a repeatable quest drops to 0 and may be
    // completed even when kDone is already set. Succeeding, failing and concluding add their bits
    // and leave kRunning on, while cancelling clears everything.
    const Case cases[] = {
        {"taken", kOnce, 0, kStart, kRunning, "<c=-3084088>New quest taken: Find the Bell"},
        {"taken again once done", kOnce, kDone | kWon, kStart, kRunning, "<c=-3084088>New quest taken: Find the Bell"},
        {"not taken twice", kOnce, kRunning, kStart, kRunning, ""},
        {"a repeatable one again", kRepeatable, kRunning, kStart, kRunning, "<c=-3084088>New quest taken: Hunt Wolves"},
        {"completed", kOnce, kRunning | kWon, kComplete, kDone | kWon, "<c=-3084088>Quest completed: Find the Bell"},
        {"completed silently after failing", kOnce, kRunning | kLost, kComplete, kDone | kLost, ""},
        {"not completed twice", kOnce, kRunning | kDone, kComplete, kRunning | kDone, ""},
        {"not completed unless running", kOnce, 0, kComplete, 0, ""},
        {"a repeatable one completes to nothing", kRepeatable, kRunning | kDone, kComplete, 0,
         "<c=-3084088>Quest completed: Hunt Wolves"},
        {"succeeded", kOnce, kRunning, kSucceed, kRunning | kWon, "<c=-7274712>Quest succeeded: Find the Bell"},
        {"failed", kOnce, kRunning, kFail, kRunning | kLost, "<c=-3137496>Quest failed: Find the Bell"},
        {"cancelled", kOnce, kRunning | kWon, kCancel, 0, "<c=-3137496>Quest cancelled: Find the Bell"},
        {"concluded", kOnce, kRunning, kConclude, kRunning | kQuestConcluded,
         "<c=-3137496>Quest concluded: Find the Bell"},
    };
    for (const Case& c : cases) {
        quest(c.quest).status = c.before;
        // Only the log needs clearing between rows, because shown_lines at the end of each row has
        // already flushed the queue.
        ui::ui_manager().message_log.clear();
        apply(c.change, c.quest);
        EXPECT_EQ(quest(c.quest).status, c.after) << c.what;
        const std::vector<std::string> expected = *c.line ? std::vector<std::string>{c.line}
                                                          : std::vector<std::string>{};
        EXPECT_EQ(shown_lines(), expected) << c.what;
    }
}

TEST_F(QuestNotificationTest, TakingAQuestShowsItAtOnceAndTheOtherChangesWaitInTheQueue)
{
    start_quest(kOnce, 0);
    EXPECT_EQ(shown_lines(false).size(), 1u);
    // Succeeding leaves the quest running, which completing requires, so both changes produce a
    // line.
    succeed_quest(kOnce);
    complete_quest(kOnce);
    // Passing false leaves the queue unflushed; a flush here would empty it before its two
    // messages are counted.
    EXPECT_EQ(shown_lines(false).size(), 1u);
    EXPECT_EQ(ui::ui_manager().queued_message_count(), 2);
    // The flush adds the two waiting lines to the one shown at once: 1 + 2 = 3.
    EXPECT_EQ(shown_lines().size(), 3u);
}

TEST_F(QuestNotificationTest, TakingAQuestKeepsItsValueAndTheHourEvenWhenItRunsAlready)
{
    Game& campaign = *game();
    campaign.campaign_timer.start = 0;
    // With the timer starting at 0, thirty and a half units of ticks read as 30.5.
    core::clock_ticks[core::kCampaignClock] = 30 * core::kClockTicksPerUnit + core::kClockTicksPerUnit / 2;
    quest(kOnce).status = kRunning;
    // A quest that runs already and is not repeatable shows no line and keeps its status, yet its
    // value and time are still overwritten.
    start_quest(kOnce, 17);
    EXPECT_EQ(quest(kOnce).progress_a, 17);
    EXPECT_FLOAT_EQ(quest(kOnce).progress_value, 30.5f);
    EXPECT_TRUE(shown_lines().empty());
}

}  // namespace
}  // namespace zyn::campaign
