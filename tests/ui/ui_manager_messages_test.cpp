// The UI manager's messages: lines queued until a game screen flushes them,
// and localised lines in the running language.

#include "ui/ui_manager.h"

#include "core/language_table.h"
#include "core/log.h"
#include "support/log_capture.h"
#include "support/settings_guard.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Each test gets a UI manager of its own, so its queue starts empty and switched off. The home is
// declared before the log capture because the capture is built from its path; destruction runs the
// other way round.
class UiManagerMessagesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(open_log()); }

    TempHome m_home;
    LogCapture m_log{m_home.path()};
    std::unique_ptr<UiManager> m_ui = std::make_unique<UiManager>();
};

TEST_F(UiManagerMessagesTest, QueuedLinesWaitForTheFlushInTheirOrder)
{
    m_ui->queue_message(EngineString("before start-up"), 0xFFFFFFFF);
    EXPECT_EQ(m_ui->queued_message_count(), 0) << "dropped while queueing is off";

    m_ui->set_message_queue_enabled(true);
    for (int32_t i = 0; i < UiManager::kQueuedMessageSlots + 3; ++i)
        m_ui->queue_message(EngineString::format("line %d", i), 0xFF80FF80);
    EXPECT_EQ(m_ui->queued_message_count(), UiManager::kQueuedMessageSlots) << "lines beyond a full queue are dropped";
    EXPECT_TRUE(m_log.lines().empty()) << "nothing is shown before the flush";

    m_ui->flush_queued_messages();
    EXPECT_EQ(m_ui->queued_message_count(), 0);
    std::vector<std::string> expected;
    for (int32_t i = 0; i < UiManager::kQueuedMessageSlots; ++i)
        expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(m_log.lines(), expected);

    // The ring goes on past its end.
    m_log.clear();
    // The queue was filled to its last slot and flushed, so this line has to wrap round. Finding
    // it alone in the log also shows that a flush does not repeat lines already shown.
    m_ui->queue_message(EngineString("after"), 0xFFFFFFFF);
    m_ui->flush_queued_messages();
    EXPECT_EQ(m_log.lines(), std::vector<std::string>{"after"});
}

}  // namespace
