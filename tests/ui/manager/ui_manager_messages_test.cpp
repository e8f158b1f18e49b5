// The UI manager's panels: message lines (splitting, the log, the queue,
// slots and fading), the tooltip panel and the notice box.

#include "ui/manager/ui_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/renderer/render_view.h"
#include "support/settings_guard.h"
#include "ui/ui_fixture.h"

namespace zyn::ui {

namespace {

class UiManagerMessagesTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ui_manager().set_message_queue_enabled(true);
    }

    static std::vector<std::string> logged_lines()
    {
        std::vector<std::string> lines;
        for (const core::EngineString& entry : ui_manager().message_log)
            lines.emplace_back(entry.c_str());
        return lines;
    }

    test_support::SettingsGuard<config::settings::MessagesSettings> m_messages{config::settings::messages};
};

// A 100-byte line whose last blank before byte 80 is at 60 shows as lines
// of 60 and 39 bytes, each in its own slot and logged on its own.
TEST_F(UiManagerMessagesTest, ALongLineSplitsAtItsLastBlankBeforeByteEighty)
{
    const std::string first = std::string(30, 'a') + " " + std::string(29, 'b');  // a blank at 30 as well
    const std::string second(39, 'c');
    ASSERT_EQ((first + " " + second).size(), 100u);
    UiManager& ui = ui_manager();
    ui.display_message(core::EngineString((first + " " + second).c_str()), 0xFF00FF00);
    EXPECT_EQ(logged_lines(), (std::vector<std::string>{"<c=-16711936>" + first, "<c=-16711936>" + second}));
    EXPECT_EQ(first.size(), 60u);
    // Two slots, the newest first: second, then first.
    EXPECT_EQ(ui.message_slots[ui.message_head].age, 0.0f);
    EXPECT_EQ(ui.message_slots[(ui.message_head + 1) % UiManager::kMessageSlots].age, 0.0f);
    EXPECT_GE(ui.message_slots[(ui.message_head + 2) % UiManager::kMessageSlots].age, 10.0f);

    // Without a blank before byte 80 it is shown and logged whole; tags go, images stay.
    ui.message_log.clear();
    const std::string whole(100, 'x');
    ui.display_message(core::EngineString(("<c=1>" + whole + "<img=ico>").c_str()), 0xFFFFFFFF);
    EXPECT_EQ(logged_lines(), std::vector<std::string>{"<c=-1>" + whole + "<img=ico>"});
}

TEST_F(UiManagerMessagesTest, TheLogKeepsTheLast101Lines)
{
    UiManager& ui = ui_manager();
    for (int i = 0; i < 200; ++i)
        ui.display_message(core::EngineString::format("line %d", i), 0xFFFFFFFF);
    ASSERT_EQ(ui.message_log.size(), 101u);
    EXPECT_EQ(ui.message_log.front(), core::EngineString("<c=-1>line 99"));
    EXPECT_EQ(ui.message_log.back(), core::EngineString("<c=-1>line 199"));
}

TEST_F(UiManagerMessagesTest, NothingIsShownBeforeTheFirstScreen)
{
    UiManager& ui = ui_manager();
    ui.messages_enabled = false;
    ui.display_message(core::EngineString("early"), 0xFFFFFFFF);
    ui.queue_message(core::EngineString("early"), 0xFFFFFFFF);
    EXPECT_TRUE(ui.message_log.empty());
    EXPECT_EQ(ui.queued_message_count(), 0);
}

TEST_F(UiManagerMessagesTest, QueuedLinesWaitForTheFlushInTheirOrder)
{
    UiManager& ui = ui_manager();
    for (int32_t i = 0; i < UiManager::kQueuedMessageSlots + 3; ++i)
        ui.queue_message(core::EngineString::format("line %d", i), 0xFF80FF80);
    EXPECT_EQ(ui.queued_message_count(), UiManager::kQueuedMessageSlots) << "lines beyond a full queue are dropped";
    EXPECT_TRUE(ui.message_log.empty()) << "nothing is shown before the flush";

    ui.flush_queued_messages();
    EXPECT_EQ(ui.queued_message_count(), 0);
    std::vector<std::string> expected;
    for (int32_t i = 0; i < UiManager::kQueuedMessageSlots; ++i)
        expected.push_back("<c=-8323200>line " + std::to_string(i));
    EXPECT_EQ(logged_lines(), expected);

    // The ring goes on past its end.
    ui.message_log.clear();
    ui.queue_message(core::EngineString("after"), 0xFFFFFFFF);
    ui.flush_queued_messages();
    EXPECT_EQ(logged_lines(), std::vector<std::string>{"<c=-1>after"});
}

// Lines among the newest iMaxNumNotificationMessages + 1 stay whole for 6 s,
// then fade until they are gone at 10 s; older lines fade sooner; the
// background goes from black to grey as the text's alpha drops.
TEST_F(UiManagerMessagesTest, LinesFadeAfterTheirDisplayTime)
{
    config::settings::messages.iMaxNumNotificationMessages = 5;
    UiManager& ui = ui_manager();
    for (int i = 0; i < 7; ++i)
        ui.display_message(core::EngineString("ab"), 0xFF00FF00);
    struct Case {
        float age;
        int32_t slot;  // 0 the newest
        uint32_t alpha;
    };
    const Case cases[] = {
        {5.9f, 0, 254}, {6.0f, 0, 254}, {9.0f, 0, 128}, {9.999f, 0, 85},
        {5.3f, 6, 254}, {5.4f, 6, 254}, {7.0f, 6, 180},  // the seventh-newest fades from 5.4 s
    };
    resources::RenderView view;
    for (const Case& c : cases) {
        for (UiManager::MessageSlot& slot : ui.message_slots)
            slot.age = c.age;
        ui.draw_messages(1.0f, view);
        const UiManager::MessageSlot& slot = ui.message_slots[(ui.message_head + c.slot) % UiManager::kMessageSlots];
        const resources::Mesh* text = slot.text->get_mesh(0, 0);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(static_cast<double>(text->color >> 24), c.alpha, 1.0) << c.age << " " << c.slot;
        EXPECT_EQ(text->color & 0xFFFFFF, 0x00FF00u);
        const uint32_t grey = (2 * (255 - (text->color >> 24))) / 3;
        EXPECT_EQ(slot.background->color, 0xFF000000u + grey * 0x010101u) << c.age;
    }
    // From 10 s on a line is not drawn at all.
    for (UiManager::MessageSlot& slot : ui.message_slots)
        slot.age = 10.0f;
    resources::RenderView empty;
    ui.draw_messages(1.0f, empty);
    EXPECT_TRUE(empty.batches.empty());
}

TEST_F(UiManagerMessagesTest, AgingSlidesTheLinesIn)
{
    config::settings::messages.bFixNotificationMessages = false;
    UiManager& ui = ui_manager();
    ui.display_message(core::EngineString("ab"), 0xFFFFFFFF);
    const float height = ui.message_slots[ui.message_head].height;
    EXPECT_GT(height, 0.0f);
    EXPECT_FLOAT_EQ(ui.message_scroll, height);
    advance_seconds(0.1f);
    ui.update(0.1f);
    EXPECT_NEAR(ui.message_scroll, height - 0.01f, 1e-6f);
    EXPECT_NEAR(ui.message_slots[ui.message_head].age, 0.1f, 1e-6f);
    ui.update(10.0f);
    EXPECT_EQ(ui.message_scroll, 0.0f);
}

// A panel taller than the screen allows is shrunk to fit between 0.011 and 0.739.
TEST_F(UiManagerMessagesTest, ATooTallTooltipIsScaledDown)
{
    UiManager& ui = ui_manager();
    for (int i = 0; i < 20; ++i)
        ui.add_tooltip_line(core::EngineString("ab"), UiManager::kDefaultColor, false, 0.05f);
    EXPECT_EQ(ui.get_tooltip_line_count(), 20);
    ui.set_tooltip_position(core::Vec2(0.5f, 0.5f), 0);
    core::Vec3 min, max;
    ui.get_tooltip_mesh()->get_bounding_box(min, max);
    const float height = max.y - min.y;
    ASSERT_GT(height, 0.728f);
    EXPECT_NEAR(ui.tooltip_scale, 0.728f / height, 1e-5f);
    EXPECT_NEAR(ui.tooltip_position.y + ui.tooltip_scale * min.y, 0.011f, 1e-5f);
    EXPECT_NEAR(ui.tooltip_position.y + ui.tooltip_scale * max.y, 0.739f, 1e-5f);
    // At most 80 lines.
    for (int i = 0; i < 70; ++i)
        ui.add_tooltip_line(core::EngineString("a"), UiManager::kDefaultColor, false, 0.001f);
    EXPECT_EQ(ui.get_tooltip_line_count(), UiManager::kTooltipLines);
}

// A wider left-aligned line moves the panel's left edge; every line is laid
// out again from it, so all lines start at the same x.
TEST_F(UiManagerMessagesTest, TooltipLinesShareTheirLeftEdge)
{
    UiManager& ui = ui_manager();
    ui.add_tooltip_line(core::EngineString("ab"), UiManager::kDefaultColor, false, 0.02f);
    ui.add_tooltip_line(core::EngineString("abcdef"), UiManager::kDefaultColor, false, 0.02f);
    const std::vector<Quad> quads = quads_of(*ui.get_tooltip_mesh());
    ASSERT_EQ(quads.size(), 8u);
    EXPECT_NEAR(quads[0].x0, quads[2].x0, 1e-6f);
    EXPECT_NEAR(quads[0].x0, ui.tooltip_left, 1e-6f);
    EXPECT_LT(ui.tooltip_left, -0.03f);
    EXPECT_GE(ui.tooltip_width, quads[7].x1 - quads[2].x0);
}

TEST_F(UiManagerMessagesTest, ATimedNoticeGoesOnTheFirstUpdateAfterItsTime)
{
    UiManager& ui = ui_manager();
    ui.show_notice(core::EngineString("ab"), static_cast<int32_t>(0xFFFFFFFF), 3.0f);
    EXPECT_TRUE(ui.notice_shown());
    EXPECT_EQ(quads_of(*ui.notice_text_mesh).size(), 2u);
    advance_seconds(3.0f);
    ui.update(0.0f);
    EXPECT_TRUE(ui.notice_shown());
    advance_seconds(0.01f);
    ui.update(0.0f);
    EXPECT_FALSE(ui.notice_shown());
    // An untimed notice stays; an empty one hides it.
    ui.show_notice(core::EngineString("ab"), 0, 0.0f);
    advance_seconds(100.0f);
    ui.update(0.0f);
    EXPECT_TRUE(ui.notice_shown());
    ui.show_notice(core::EngineString(), 0, 0.0f);
    EXPECT_FALSE(ui.notice_shown());
}

}  // namespace

}  // namespace zyn::ui
