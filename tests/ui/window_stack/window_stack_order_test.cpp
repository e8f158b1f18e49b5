// The window stack's order of calls: what switch_to, push and pop close,
// suspend, create and resume, when they reset the UI, where the cursor
// goes, that a running presentation never outlives a change of screen, the
// module hook that may open a presentation in place of the inventory, party
// or character window, and reset_windows.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/context/script_registers.h"
#include "core/files/text_file_reader.h"
#include "graphics/graphics_manager.h"
#include "script/records/presentation_kind.h"
#include "script/script_fixture.h"
#include "ui/manager/ui_manager.h"
#include "ui/manager/ui_widgets.h"
#include "ui/widget_container.h"
#include "ui/window_stack/game_window.h"
#include "ui/window_stack/presentation.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::ui {

namespace {

using script::kTestSetResult;
using script::kTestTrace;
using test_support::local;

// A window that writes each call it receives, with its id, into a shared log.
class LoggingWindow final : public GameWindow {
public:
    // The log is held by reference, so it must outlive the window. The fixture hands one log to
    // every window, which puts calls to different windows in one sequence.
    LoggingWindow(int32_t id, bool top_level, bool cursor, std::vector<std::string>& log)
        : m_id(id), m_top_level(top_level), m_log(log), cursor(cursor)
    {
    }
    void close() override { note("close"); }
    void suspend() override { note("suspend"); }
    void create() override { note("create"); }
    void resume() override { note("resume"); }
    // This answer decides what switch_to does: true closes the whole stack first, false puts the
    // window over what is already open.
    [[nodiscard]] bool is_top_level() const override { return m_top_level; }
    // Returns the public flag rather than a fixed value, so a test can change the answer after the
    // stack has taken the window.
    [[nodiscard]] bool shows_cursor() const override { return cursor; }

private:
    // Joins call and id into one string, so "close" on window 6 is logged as "close 6" and an
    // expected sequence can be compared as a plain vector.
    void note(const char* call) { m_log.push_back(std::string(call) + " " + std::to_string(m_id)); }

    int32_t m_id;
    bool m_top_level;
    std::vector<std::string>& m_log;

public:
    // Public because the pop test changes it through the window the stack returns, between two
    // pops.
    bool cursor;
};

// Builds on ScriptTest because the module hook needs scripts loaded and executed. The UI manager,
// running presentation, presentation records and graphics manager are reached through global
// functions, so TearDown has to put them back for later tests.
class WindowStackOrderTest : public script::ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Without records no presentation id is in range, so only a test that calls
        // read_presentations can have a window replaced by a presentation.
        script::clear_presentations();
        register_windows();
    }
    // A fresh window in every slot.
    void register_windows()
    {
        // Filling every slot lets a test open any id, and the id in a log entry is also the slot
        // number.
        for (int32_t id = 0; id < kWindowIdCount; ++id) {
            // The message, selection and group windows open over the stack;
            // the battle window hides the cursor.
            const bool over_the_stack = id == 0 || id == 1 || id == 30;
            const bool cursor = id != window_slot(WindowId::battle);
            stack.register_window(id, std::make_unique<LoggingWindow>(id, !over_the_stack, cursor, log));
        }
    }
    void TearDown() override
    {
        stack.delete_game_windows();
        ui_manager().reset();
        // The switching test points this global at a local Presentation. Clearing it here keeps a
        // dead pointer from reaching the next test even if the switch failed to do so.
        set_running_presentation(nullptr);
        graphics::GraphicsManager& graphics = graphics::graphics_manager();
        graphics.screen.top_window_cursor = m_saved_top_cursor;
        graphics.set_cursor_visible(m_saved_cursor);
        script::clear_presentations();
        ScriptTest::TearDown();
    }

    // Opens the windows one over the other as a game would have, then forgets the calls.
    void open(const std::vector<int32_t>& ids)
    {
        // Push never closes anything, so calling this on a stack that already has windows adds to
        // it. For {6, 0} the pushes log the creation of 6, its suspension and the creation of 0,
        // and the clear below drops all three.
        for (const int32_t id : ids)
            stack.push(id);
        log.clear();
    }
    // A widget of the current screen, to see whether the UI was reset.
    static void add_screen_widget()
    {
        // The UI's top-level list is empty after a reset and holds this widget otherwise, which is
        // what the tests look at.
        ui_manager().add_top_level(std::make_unique<WidgetContainer>(core::EngineString("old_screen")));
    }
    // presentations.txt with that many records, none with triggers.
    void read_presentations(int32_t count)
    {
        // The header is followed by the record count and two lines for each record. A count of 1
        // gives "1", "prsnt_0 0 0" and "0" after the header, and a count of n makes ids 0 to n - 1
        // valid.
        std::string text = "presentationsfile version 1\n" + std::to_string(count) + "\n";
        for (int32_t i = 0; i < count; ++i)
            text += "prsnt_" + std::to_string(i) + " 0 0\n0\n";
        core::TextFileReader reader;
        open_text(reader, text);
        script::read_presentations(reader);
    }
    [[nodiscard]] static bool cursor_shown() { return graphics::graphics_manager().screen.cursor_visible; }

    WindowStack stack;
    // Declared after the stack and therefore destroyed before it. The windows refer to this
    // vector, so TearDown deletes them while it still exists.
    std::vector<std::string> log;

private:
    // These initialisers run when the fixture is constructed, before SetUp, so they hold the
    // values from before this test opened any window.
    std::optional<bool> m_saved_top_cursor = graphics::graphics_manager().screen.top_window_cursor;
    bool m_saved_cursor = graphics::graphics_manager().screen.cursor_visible;
};

TEST_F(WindowStackOrderTest, SwitchingClosesTheWholeStackOnlyForAFullScreenWindow)
{
    constexpr int32_t kMap = window_slot(WindowId::campaign_map);
    constexpr int32_t kBattle = window_slot(WindowId::battle);
    constexpr int32_t kConversation = window_slot(WindowId::conversation);
    struct Case {
        const char* what;
        std::vector<int32_t> open;
        int32_t switched_to;
        std::vector<std::string> calls;
        std::vector<int32_t> stack_after;
        bool ui_reset;
        bool cursor;
    };
    // In the first row the map (6) and the message (0) are open. Switching to the battle (10)
    // closes from the top down, 0 and then 6, with no resume in between, and only then creates 10.
    // In the rows for 0, 1 and 30 the window beneath is suspended and stays on the stack.
    const Case cases[] = {
        {"a full-screen window over the map and a message",
         {kMap, 0},
         kBattle,
         {"close 0", "close 6", "create 10"},
         {kBattle},
         true,
         false},
        {"a full-screen window on an empty stack", {}, kMap, {"create 6"}, {kMap}, true, true},
        {"the message over the battle", {kBattle}, 0, {"suspend 10", "create 0"}, {kBattle, 0}, false, true},
        {"the selection over the map", {kMap}, 1, {"suspend 6", "create 1"}, {kMap, 1}, false, true},
        {"the group window over the map", {kMap}, 30, {"suspend 6", "create 30"}, {kMap, 30}, false, true},
        {"a full-screen window already on the stack is made afresh",
         {kMap, kConversation},
         kMap,
         {"close 12", "close 6", "create 6"},
         {kMap},
         true,
         true},
    };
    for (const Case& c : cases) {
        // All rows share one stack, so each starts by dropping the windows the previous row left
        // open and registering new ones.
        stack.delete_game_windows();
        register_windows();
        open(c.open);
        add_screen_widget();
        ui_widgets().show_tooltip(core::EngineString("a tooltip of the old screen"));
        // Lives only for this pass of the loop, while the global keeps its address until the
        // switch clears it.
        Presentation running;
        set_running_presentation(&running);
        // Starts from the opposite of the expected state, so the check passes only if the switch
        // itself sets the cursor.
        graphics::graphics_manager().set_cursor_visible(!c.cursor);

        stack.switch_to(c.switched_to);

        EXPECT_EQ(log, c.calls) << c.what;
        EXPECT_EQ(stack.ids(), c.stack_after) << c.what;
        EXPECT_EQ(ui_widgets().top_level().empty(), c.ui_reset) << c.what;
        EXPECT_TRUE(ui_widgets().tooltip_lines().empty()) << c.what << ": the tooltip's lines are cleared";
        EXPECT_EQ(running_presentation(), nullptr) << c.what << ": a change of screen stops the presentation";
        EXPECT_EQ(cursor_shown(), c.cursor) << c.what;
        // In rows without a UI reset the old widget is still there. Removing it keeps it from
        // being counted in the next row.
        ui_manager().reset();
        log.clear();
    }
}

TEST_F(WindowStackOrderTest, PushingSuspendsTheTopAndCreatesTheNewWindowOverItWithItsCursor)
{
    constexpr int32_t kBattle = window_slot(WindowId::battle);
    open({kBattle});
    add_screen_widget();
    ui_widgets().show_tooltip(core::EngineString("a tooltip over the battle"));
    // The battle hides the cursor, so the final check holds only if the push turns it on.
    graphics::graphics_manager().set_cursor_visible(false);
    stack.push(WindowId::message);
    EXPECT_EQ(log, (std::vector<std::string>{"suspend 10", "create 0"}));
    EXPECT_EQ(stack.ids(), (std::vector<int32_t>{kBattle, 0}));
    EXPECT_FALSE(ui_widgets().top_level().empty()) << "the battle's screen stays";
    EXPECT_TRUE(ui_widgets().tooltip_lines().empty());
    EXPECT_TRUE(cursor_shown()) << "the message window shows the cursor";
}

TEST_F(WindowStackOrderTest, PoppingClosesTheTopAndResumesTheWindowBeneathWithItsCursor)
{
    constexpr int32_t kBattle = window_slot(WindowId::battle);
    open({kBattle, 0});
    ui_widgets().show_tooltip(core::EngineString("the message's tooltip"));
    graphics::graphics_manager().set_cursor_visible(true);
    stack.pop();
    EXPECT_EQ(log, (std::vector<std::string>{"close 0", "resume 10"}));
    EXPECT_EQ(stack.ids(), std::vector<int32_t>{kBattle});
    EXPECT_FALSE(cursor_shown()) << "the battle window hides the cursor";
    EXPECT_TRUE(ui_widgets().tooltip_lines().empty());

    // The battle shows it now: popping the next message over it follows that.
    dynamic_cast<LoggingWindow*>(stack.window(kBattle))->cursor = true;
    // The battle is still on the stack, so this makes it {battle, message} again.
    open({0});
    graphics::graphics_manager().set_cursor_visible(false);
    stack.pop();
    EXPECT_TRUE(cursor_shown());

    // The last window popped: nothing to resume, the cursor stays as it was.
    log.clear();
    // The previous pop left the cursor shown. With no window beneath to ask, that state has to
    // survive this pop.
    stack.pop();
    EXPECT_EQ(log, std::vector<std::string>{"close 10"});
    EXPECT_TRUE(stack.ids().empty());
    EXPECT_TRUE(cursor_shown());
    // And an empty stack pops nothing.
    stack.pop();
    EXPECT_EQ(log, std::vector<std::string>{"close 10"});
}

TEST_F(WindowStackOrderTest, IsOnTopAsksOnlyTheTopOfTheStack)
{
    EXPECT_FALSE(stack.is_on_top(0)) << "empty stack";
    open({window_slot(WindowId::campaign_map), 0});
    EXPECT_TRUE(stack.is_on_top(WindowId::message));
    EXPECT_FALSE(stack.is_on_top(WindowId::campaign_map)) << "beneath the message";
    // Slot 7 is the inventory. Without an argument get_window returns the game starter's slot, not
    // the window on top, which here is the message.
    EXPECT_EQ(stack.get_window(7), stack.window(WindowId::inventory));
    EXPECT_EQ(stack.get_window(), stack.window(WindowId::game_starter));
}

TEST_F(WindowStackOrderTest, ResetWindowsSetsModeAndStageAndNothingElse)
{
    open({window_slot(WindowId::campaign_map)});
    // The party window is registered but not open, so this also shows that reset_windows reaches
    // windows that are not on the stack.
    GameWindow& party = *stack.window(WindowId::party);
    party.mode = 4;
    party.stage = 1;
    party.subject = 17;
    party.second_subject = -1;
    party.next_window = 100;
    party.text = "kept";
    stack.reset_windows();
    EXPECT_EQ(party.mode, 0);
    EXPECT_EQ(party.stage, GameWindow::kInitialStage);
    EXPECT_EQ(party.subject, 17);
    EXPECT_EQ(party.second_subject, -1);
    EXPECT_EQ(party.next_window, 100);
    EXPECT_EQ(party.text, "kept");
    EXPECT_EQ(stack.ids(), std::vector<int32_t>{window_slot(WindowId::campaign_map)});
    EXPECT_TRUE(log.empty()) << "no window is called";
}

// The module's "zyn_window_opened" is asked for the inventory, party and
// character windows only, with the window id, its mode and its subject; a
// presentation id it leaves in the trigger result opens the presentation
// window instead, going where the asked window would have gone.
TEST_F(WindowStackOrderTest, TheModuleMayOpenAPresentationInPlaceOfTheInventoryPartyOrCharacter)
{
    constexpr int32_t kPresentations = 3;
    constexpr int32_t kPresentationWindow = window_slot(WindowId::presentation);
    // Three records make 0, 1 and 2 the valid answers; 3 is the first one out of range.
    read_presentations(kPresentations);
    struct Case {
        const char* what;
        int32_t asked;
        std::optional<int64_t> answer;  // none: the module has no such script
        int32_t opened;
    };
    // Only the low 32 bits of the answer count: (1 << 32) + 1 has the low word 1, a valid id, so
    // presentation 1 opens. Answers 3 and -2 are out of range, and the asked window opens as
    // usual. The notes row gives a valid answer, so opening 21 shows that the script was not
    // consulted.
    const Case cases[] = {
        {"the inventory, answered with the last presentation", 7, 2, kPresentationWindow},
        {"the party, answered with the first", 8, 0, kPresentationWindow},
        {"the character, answered with the second", 11, 1, kPresentationWindow},
        {"the script leaves -1", 7, std::nullopt, 7},
        {"one past the presentations", 7, kPresentations, 7},
        {"a negative id", 8, -2, 8},
        {"a high word does not count", 11, (int64_t{1} << 32) + 1, kPresentationWindow},
        {"the notes are never asked", 21, 1, 21},
    };
    for (const Case& c : cases) {
        // With an answer, the script copies parameters 1, 2 and 3 into a local in turn, traces
        // each and sets the result. With none, the loaded script only succeeds, so it neither
        // traces nor sets a result.
        if (c.answer)
            load_scripts("1\nzyn_window_opened 0\n" + script::block_text({{script::kOpStoreParameter, {local(0), 1}},
                                                                          {kTestTrace, {local(0)}},
                                                                          {script::kOpStoreParameter, {local(0), 2}},
                                                                          {kTestTrace, {local(0)}},
                                                                          {script::kOpStoreParameter, {local(0), 3}},
                                                                          {kTestTrace, {local(0)}},
                                                                          {kTestSetResult, {*c.answer}}}));
        else
            load_scripts("1\nzyn_window_opened 0\n" + script::block_text({{script::kTestSucceed}}));
        m_executor.trace.clear();
        GameWindow& asked = *stack.window(c.asked);
        // Mode and subject differ from each other and from the window ids, so a trace of {7, 3,
        // 42} also proves the order of the parameters.
        asked.mode = 3;
        asked.subject = 42;
        asked.next_window = 100;
        GameWindow& presentation_window = *stack.window(kPresentationWindow);
        // Marker values: they must be overwritten when the presentation window takes over and
        // still be there when it does not.
        presentation_window.mode = -7;
        presentation_window.next_window = 6;
        log.clear();

        stack.switch_to(c.asked);

        EXPECT_EQ(stack.ids(), std::vector<int32_t>{c.opened}) << c.what;
        EXPECT_EQ(log, std::vector<std::string>{"create " + std::to_string(c.opened)}) << c.what;
        const bool asks = c.asked == 7 || c.asked == 8 || c.asked == 11;
        // The trace stays empty for the notes, which are not asked, and for the row without an
        // answer, whose script has no trace operation.
        if (asks && c.answer)
            EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{c.asked, 3, 42})) << c.what;
        else
            EXPECT_TRUE(m_executor.trace.empty()) << c.what;
        if (c.opened == kPresentationWindow) {
            // The presentation window receives the chosen id as its mode, cut to the low word:
            // 4294967297 becomes 1.
            EXPECT_EQ(presentation_window.mode, static_cast<int32_t>(*c.answer & 0xffffffff)) << c.what;
            EXPECT_EQ(presentation_window.next_window, 100) << c.what << ": next_window copied";
        } else {
            EXPECT_EQ(presentation_window.mode, -7) << c.what;
            EXPECT_EQ(presentation_window.next_window, 6) << c.what;
        }
        // Both window references above are invalid from here on; the next row fetches them again
        // from the new windows.
        stack.delete_game_windows();
        register_windows();
    }
}

}  // namespace

}  // namespace zyn::ui
