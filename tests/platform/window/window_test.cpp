/*
 * Checks the scripted, screenless window by stepping it with on_frame_end and comparing what comes
 * out with exact expectations frame by frame. Output is read from two places: the window's own
 * message queue, drained with peek_message or get_message, and the process-wide input queue from
 * main_window_input, drained with take_all. Scripts arrive through environment variables that must
 * be set before a window is constructed and are unset straight after, so that later windows start
 * without them. The parsers behind those variables are also tested alone, with tables of accepted
 * and refused text. The remaining tests cover message order, posting from threads, destruction,
 * the clipboard and showing.
 */
#include "platform/input/input_queue.h"
#include "platform/window/clipboard.h"
#include "platform/window/window.h"

#include "platform/threads/threads.h"
#include "support/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <vector>

namespace zyn::platform {

namespace {

using platform::WindowMessage;
using platform::WindowMessageKind;

// The frame counts at which a close appears, for ZYN2_FRAMES as given.
std::vector<int> frames_with_a_close(const char* frames_variable, int frames_to_run)
{
    // The variable is in the environment only while the window is constructed, so the expected
    // closes can appear only if the constructor takes the value up. A null pointer has to go to
    // unsetenv, since setenv needs a string.
    if (frames_variable)
        setenv("ZYN2_FRAMES", frames_variable, 1);
    else
        unsetenv("ZYN2_FRAMES");
    platform::HeadlessWindow window;
    unsetenv("ZYN2_FRAMES");
    std::vector<int> closes;
    for (int frame = 1; frame <= frames_to_run; ++frame) {
        window.on_frame_end();
        WindowMessage message;
        // Draining the queue after every frame ties a close to the frame that posted it. A second
        // close would add another entry, so {3} means one close at frame 3 and none in the frames
        // after it.
        while (window.peek_message(message)) {
            if (message.kind == WindowMessageKind::close)
                closes.push_back(frame);
        }
    }
    return closes;
}

TEST(HeadlessWindow, ClosesOnceAfterTheFramesOfZyn2Frames)
{
    struct Case {
        const char* variable;  // nullptr: unset
        std::vector<int> expected;
    };
    // Six frames are run, so a limit of 3 leaves three more in which a repeated close would show.
    // Zero, negative, empty, partly numeric, space-led and overflowing values count as no limit,
    // just like an unset variable.
    const Case cases[] = {
        {"3", {3}},    {"1", {1}},  {"0", {}},
        {"-5", {}},    {"abc", {}}, {"2x", {}},
        {"", {}},      {" 2", {}},  {"99999999999999999999", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        // The null case needs its own label, because a null char pointer must not be streamed.
        EXPECT_EQ(frames_with_a_close(c.variable, 6), c.expected) << (c.variable ? c.variable : "unset");
    }
}

// ZYN2_KEYS pairs: whole numbers, decimal or hex, frames from 1, scan codes
// 1..255; one malformed pair refuses the whole list and names that pair.
TEST(ScriptedKeys, ParsesFramePairsAndRefusesMalformedOnes)
{
    struct Case {
        const char* text;
        std::vector<std::tuple<int64_t, int32_t, int64_t>> expected;  // frame, scan code, frames held
        const char* bad;                                              // nullptr: accepted
    };
    // Accepted keys come back ordered by frame, not as written: "9:28,3:0x1c" yields frame 3
    // first. The hold after the slash defaults to 1 and may be hex, so "5:2/0x10" is held 16
    // frames. For "2:1,,3:1" the refused pair is the empty text between the commas, which is why
    // an accepted list is marked by nullptr and not by "".
    const Case cases[] = {
        {"", {}, nullptr},
        {"5:0xB7", {{5, 0xB7, 1}}, nullptr},
        {"9:28,3:0x1c", {{3, 0x1C, 1}, {9, 28, 1}}, nullptr},
        {"4:0x11/120,5:2/0x10", {{4, 0x11, 120}, {5, 2, 16}}, nullptr},
        {"4:0x11/0", {}, "4:0x11/0"},
        {"4:0x11/", {}, "4:0x11/"},
        {"4:0x11/-3", {}, "4:0x11/-3"},
        {"4:/3", {}, "4:/3"},
        {"0:1", {}, "0:1"},
        {"4:256", {}, "4:256"},
        {"4:0", {}, "4:0"},
        {"4", {}, "4"},
        {"4:x", {}, "4:x"},
        {"2:1,,3:1", {}, ""},
        {"2:1, 3:1", {}, " 3:1"},
        {"-1:5", {}, "-1:5"},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a refusal from one case cannot carry over into the
        // next.
        std::optional<std::string> bad;
        std::vector<std::tuple<int64_t, int32_t, int64_t>> got;
        for (const platform::ScriptedKey& key : platform::parse_scripted_keys(c.text, bad))
            got.emplace_back(key.frame, key.scan_code, key.held_frames);
        EXPECT_EQ(got, c.expected) << c.text;
        // Presence is compared apart from the text, since an empty string is a valid name for a
        // refused pair. The check after it dereferences only when both sides hold something.
        EXPECT_EQ(bad.has_value(), c.bad != nullptr) << c.text;
        if (bad && c.bad) {
            EXPECT_EQ(*bad, c.bad) << c.text;
        }
    }
}

// A scripted key goes down into the input layer when its frame ends and up
// when the next one ends.
TEST(HeadlessWindow, PressesScriptedKeysIntoTheInputLayerByFrame)
{
    platform::InputQueue& input = platform::main_window_input();
    // The queue is shared by the tests in this process, so events left by an earlier one would
    // otherwise be counted in frame 1.
    input.clear();
    setenv("ZYN2_KEYS", "2:0xB7,2:0x1C", 1);
    platform::HeadlessWindow window;
    unsetenv("ZYN2_KEYS");
    std::vector<std::vector<std::pair<bool, int32_t>>> per_frame;
    // Four frames give an idle one, the presses, the releases and another idle one, which shows
    // that nothing comes early and nothing is repeated.
    for (int frame = 1; frame <= 4; ++frame) {
        window.on_frame_end();
        std::vector<platform::InputEvent> events;
        input.take_all(events);
        // A list is added even when the frame had no events, so that index 0 stays frame 1 and the
        // empty frames are compared too.
        per_frame.emplace_back();
        for (const platform::InputEvent& event : events)
            per_frame.back().emplace_back(event.kind == platform::InputEventKind::key_down, event.code);
    }
    const std::vector<std::vector<std::pair<bool, int32_t>>> expected = {{},
                                                                         {{true, 0xB7}, {true, 0x1C}},
                                                                         {{false, 0xB7}, {false, 0x1C}},
                                                                         {}};
    EXPECT_EQ(per_frame, expected);
}

// A scripted press of a printable key types its character after the key
// goes down, shifted while a scripted shift is held, as a real keyboard;
// keys that type nothing (Enter, a shift) and shortcuts give no character.
TEST(HeadlessWindow, TypesTheCharacterOfAScriptedPrintableKey)
{
    platform::InputQueue& input = platform::main_window_input();
    input.clear();
    // c, 1, space; shift held over the next frame's 1 and _; Enter; with
    // control held b is a shortcut, not a character
    setenv("ZYN2_KEYS", "1:0x2E,1:0x02,1:0x39,2:0x2A/2,3:0x02,3:0x0C,4:0x1C,5:0x1D/2,6:0x30", 1);
    platform::HeadlessWindow window;
    unsetenv("ZYN2_KEYS");
    std::u16string typed;
    // Frame 7 is included because control, pressed at frame 5 for two frames, goes up there, after
    // the b of frame 6.
    for (int frame = 1; frame <= 7; ++frame) {
        window.on_frame_end();
        WindowMessage message;
        while (window.peek_message(message))
            if (message.kind == WindowMessageKind::character)
                typed.push_back(static_cast<char16_t>(message.wparam));
    }
    // This test reads only messages, so the key events of the same presses are still in the shared
    // queue and are removed here for the tests that follow.
    input.clear();
    // Frame 1 types "c1 " in the order of the list. Shift goes down at frame 2 and up at frame 4,
    // so in frame 3 scan code 0x02 gives '!' instead of '1' and 0x0C gives '_'.
    EXPECT_EQ(typed, u"c1 !_");
}

TEST(ScriptedKeys, TypesTheUsLayoutsCharacterOfEachPrintableKey)
{
    struct Case {
        int32_t scan_code;
        bool shifted;
        char16_t expected;
    };
    // An expected 0 means that the key types nothing. Both shifts, Enter and other keys without a
    // character are listed beside the printable ones, so a caller can tell them apart by that 0.
    const Case cases[] = {
        {0x02, false, u'1'}, {0x0B, false, u'0'},  {0x0D, true, u'+'},  {0x10, false, u'q'},  {0x1B, true, u'}'},
        {0x1E, true, u'A'},  {0x28, false, u'\''}, {0x29, false, u'`'}, {0x2B, false, u'\\'}, {0x2C, false, u'z'},
        {0x35, true, u'?'},  {0x39, false, u' '},  {0x01, false, 0},    {0x1C, false, 0},     {0x2A, true, 0},
        {0x0E, false, 0},    {0x36, false, 0},     {0xB7, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::typed_character(c.scan_code, c.shifted), c.expected) << std::hex << c.scan_code;
}

// A held scripted key and a held click stay down until their hold's last
// frame has ended, as a player's long press (walking, drawing a bow).
TEST(HeadlessWindow, HoldsScriptedKeysAndButtonsForTheirFrames)
{
    platform::InputQueue& input = platform::main_window_input();
    input.clear();
    // A hold of n frames that starts at frame f ends at frame f + n. The key goes down at 1 and up
    // at 1 + 3 = 4; the click below goes down at 2 and up at 2 + 2 = 4, so both releases meet in
    // one frame.
    setenv("ZYN2_KEYS", "1:0x11/3", 1);
    setenv("ZYN2_CLICKS", "2:10,20/2", 1);
    platform::HeadlessWindow window;
    unsetenv("ZYN2_KEYS");
    unsetenv("ZYN2_CLICKS");
    std::vector<std::vector<platform::InputEventKind>> per_frame;
    for (int frame = 1; frame <= 5; ++frame) {
        window.on_frame_end();
        std::vector<platform::InputEvent> events;
        input.take_all(events);
        per_frame.emplace_back();
        for (const platform::InputEvent& event : events)
            per_frame.back().push_back(event.kind);
    }
    using platform::InputEventKind;
    // Frame 3 is empty because a held key or button sends no repeats. The comparison also fixes
    // the order within a frame: in frame 4 the key's release comes before the button's.
    const std::vector<std::vector<InputEventKind>> expected = {
        {InputEventKind::key_down},
        {InputEventKind::mouse_motion, InputEventKind::mouse_button_down},
        {},
        {InputEventKind::key_up, InputEventKind::mouse_button_up},
        {},
    };
    EXPECT_EQ(per_frame, expected);
}

// ZYN2_CLICKS: "frame:x,y", several separated by commas; whole numbers,
// decimal or hex, frames from 1, pixels 0..32767; one malformed click
// refuses the whole list and names that click.
TEST(ScriptedClicks, ParsesFramePointsAndRefusesMalformedOnes)
{
    struct Case {
        const char* text;
        std::vector<std::tuple<int64_t, int32_t, int32_t, int64_t>> expected;  // frame, x, y, frames held
        const char* bad;                                                       // nullptr: accepted
    };
    // The comma separates x from y as well as one click from the next, so a click runs to its
    // second comma. In "4:1,2,5" the first click takes "4:1,2" and the leftover "5" is refused; in
    // "4:1,2,,5:1,1" the second click starts at the extra comma and is named ",5:1". The hold
    // belongs after y, so "5:512/4,300" is refused.
    const Case cases[] = {
        {"", {}, nullptr},
        {"5:512,300", {{5, 512, 300, 1}}, nullptr},
        {"9:0,0,3:0x10,32767", {{3, 16, 32767, 1}, {9, 0, 0, 1}}, nullptr},
        {"5:512,300/90,7:1,2", {{5, 512, 300, 90}, {7, 1, 2, 1}}, nullptr},
        {"5:512,300/0", {}, "5:512,300/0"},
        {"5:512/4,300", {}, "5:512/4,300"},
        {"0:1,1", {}, "0:1,1"},
        {"4:32768,1", {}, "4:32768,1"},
        {"4:-1,1", {}, "4:-1,1"},
        {"4:1,-1", {}, "4:1,-1"},
        {"4:1", {}, "4:1"},
        {"4,1:1", {}, "4,1:1"},
        {"4:1,2,5", {}, "5"},
        {"4:1,2,,5:1,1", {}, ",5:1"},
        {"4:1,2, 5:1,1", {}, " 5:1,1"},
        {"4:x,2", {}, "4:x,2"},
    };
    for (const Case& c : cases) {
        std::optional<std::string> bad;
        std::vector<std::tuple<int64_t, int32_t, int32_t, int64_t>> got;
        for (const platform::ScriptedClick& click : platform::parse_scripted_clicks(c.text, bad))
            got.emplace_back(click.frame, click.x, click.y, click.held_frames);
        EXPECT_EQ(got, c.expected) << c.text;
        EXPECT_EQ(bad.has_value(), c.bad != nullptr) << c.text;
        if (bad && c.bad) {
            EXPECT_EQ(*bad, c.bad) << c.text;
        }
    }
}

// ZYN2_FRAME_SECONDS: one decimal number of seconds above 0 and at most a
// tenth (the longest step the game takes), read with a point whatever the
// locale; anything else leaves the frames their measured time.
TEST(ScriptedFrameSeconds, AcceptsAStepUpToATenthAndRefusesTheRest)
{
    struct Case {
        const char* text;
        double expected;  // 0: refused
    };
    // The upper bound is included: 0.1 passes and 0.11 does not. Zero is itself a refused step,
    // which lets 0.0 stand for a refusal in this table without hiding an accepted value.
    const Case cases[] = {
        {"0.04", 0.04}, {"0.1", 0.1},   {".025", 0.025}, {"1e-2", 0.01}, {"0", 0.0},   {"-0.04", 0.0}, {"0.11", 0.0},
        {"", 0.0},      {" 0.04", 0.0}, {"0.04s", 0.0},  {"0,04", 0.0},  {"nan", 0.0}, {"inf", 0.0},
    };
    for (const Case& c : cases) {
        const std::optional<double> seconds = platform::parse_scripted_frame_seconds(c.text);
        EXPECT_EQ(seconds.has_value(), c.expected > 0.0) << c.text;
        if (seconds) {
            EXPECT_DOUBLE_EQ(*seconds, c.expected) << c.text;
        }
    }
}

// ZYN2_SEED: a whole number of 32 bits, decimal or 0x hex; anything else
// leaves the seed to the clock.
TEST(ScriptedSeed, AcceptsAWholeNumberOf32BitsAndRefusesTheRest)
{
    struct Case {
        const char* text;
        std::optional<uint32_t> expected;
    };
    // An empty optional marks a refusal, because 0 is a valid seed and could not do so. The pair
    // 4294967295 and 4294967296 sits on both sides of the 32-bit limit, so a value that is too
    // large must be refused and not wrapped to 0.
    const Case cases[] = {
        {"0", 0u},          {"4242", 4242u}, {"0x10", 16u}, {"4294967295", 4294967295u},
        {"4294967296", {}}, {"-1", {}},      {"", {}},      {" 7", {}},
        {"7s", {}},         {"0x", {}},      {"1e3", {}},   {"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::parse_scripted_seed(c.text), c.expected) << c.text;
    {
        // 0x2a is 42, so getting 42 shows that the variable is used in place of the clock. The
        // enclosing block limits the setting's object to this one check.
        test_support::ScopedEnv seed("ZYN2_SEED", "0x2a");
        EXPECT_EQ(platform::scripted_or_clock_seed(), 42u);
    }
}

// A scripted click, when its frame ends, moves the mouse to its point and
// presses the left button, into the input layer (relative motion, as the
// device counts it) and as the window's messages (the point in lparam, as
// the main window reads the cursor); the button goes up a frame later.
TEST(HeadlessWindow, ClicksScriptedPointsThroughTheInputLayerAndTheMessagesByFrame)
{
    platform::InputQueue& input = platform::main_window_input();
    input.clear();
    // The later click is written first, so the run also depends on clicks being played by frame
    // and not by their place in the list.
    setenv("ZYN2_CLICKS", "3:300,40,2:100,50", 1);
    platform::HeadlessWindow window;
    unsetenv("ZYN2_CLICKS");
    using Event = std::tuple<platform::InputEventKind, int32_t, int32_t, int32_t>;  // kind, code, dx, dy
    using Message = std::tuple<WindowMessageKind, uint64_t, int64_t>;
    std::vector<std::vector<Event>> events_by_frame;
    std::vector<std::vector<Message>> messages_by_frame;
    for (int frame = 1; frame <= 5; ++frame) {
        window.on_frame_end();
        std::vector<platform::InputEvent> events;
        input.take_all(events);
        events_by_frame.emplace_back();
        for (const platform::InputEvent& event : events)
            events_by_frame.back().emplace_back(event.kind, event.code, event.dx, event.dy);
        messages_by_frame.emplace_back();
        WindowMessage message;
        while (window.peek_message(message))
            messages_by_frame.back().emplace_back(message.kind, message.wparam, message.lparam);
    }
    using platform::InputEventKind;
    // Motion is the difference from the previous point: the first click moves (100, 50) from the
    // origin, the second (300 - 100, 40 - 50) = (200, -10). In frame 3 the first click's release
    // must come before the move, or the button would appear to be dragged to the new point.
    const std::vector<std::vector<Event>> expected_events = {
        {},
        {{InputEventKind::mouse_motion, 0, 100, 50}, {InputEventKind::mouse_button_down, 0, 0, 0}},
        {{InputEventKind::mouse_button_up, 0, 0, 0},
         {InputEventKind::mouse_motion, 0, 200, -10},
         {InputEventKind::mouse_button_down, 0, 0, 0}},
        {{InputEventKind::mouse_button_up, 0, 0, 0}},
        {},
    };
    EXPECT_EQ(events_by_frame, expected_events);
    // The point is packed with y in the upper 16 bits and x in the lower: (50 << 16) | 100 =
    // 3276900.
    const int64_t first = (50 << 16) | 100, second = (40 << 16) | 300;
    // A release carries the point of its own press, so the one in frame 3 still has the first
    // point although the second click moves the mouse in that frame.
    const std::vector<std::vector<Message>> expected_messages = {
        {},
        {{WindowMessageKind::mouse_move, 0, first}, {WindowMessageKind::mouse_button_down, 0, first}},
        {{WindowMessageKind::mouse_button_up, 0, first},
         {WindowMessageKind::mouse_move, 0, second},
         {WindowMessageKind::mouse_button_down, 0, second}},
        {{WindowMessageKind::mouse_button_up, 0, second}},
        {},
    };
    EXPECT_EQ(messages_by_frame, expected_messages);
}

TEST(HeadlessWindow, FrameLimitSetInCode)
{
    // A ZYN2_FRAMES inherited from the shell that runs the tests could add a limit of its own, so
    // it is removed before the window is constructed.
    unsetenv("ZYN2_FRAMES");
    platform::HeadlessWindow window;
    window.set_frame_limit(2);
    window.on_frame_end();
    WindowMessage message;
    EXPECT_FALSE(window.peek_message(message));
    window.on_frame_end();
    // This has to be an ASSERT, because the kind checked next means something only if a message
    // was really read.
    ASSERT_TRUE(window.peek_message(message));
    EXPECT_EQ(message.kind, WindowMessageKind::close);
    EXPECT_EQ(window.frame_count(), 2);
}

TEST(HeadlessWindow, DeliversMessagesInOrderAndQuitsWhenEmpty)
{
    platform::HeadlessWindow window;
    ASSERT_TRUE(window.create({"c", "Torvane Kaldrin ZYN2", platform::kStyleOverlappedWindow, {0, 0, 1024, 768}}));
    window.post_message({WindowMessageKind::key_down, 0x1E, 0});
    window.post_message({WindowMessageKind::character, 'a', 0});
    window.post_message({WindowMessageKind::quit, 7, 0});

    WindowMessage message;
    // get_message and peek_message are mixed on purpose: both must take from the front of the same
    // queue, so the character comes next after the key.
    ASSERT_TRUE(window.get_message(message));
    EXPECT_EQ(message.kind, WindowMessageKind::key_down);
    EXPECT_EQ(message.wparam, 0x1Eu);
    ASSERT_TRUE(window.peek_message(message));
    EXPECT_EQ(message.kind, WindowMessageKind::character);
    // A false result means quit, yet the message is still filled in, so the exit code 7 can be
    // read from wparam.
    EXPECT_FALSE(window.get_message(message));  // the posted quit
    EXPECT_EQ(message.wparam, 7u);

    EXPECT_FALSE(window.peek_message(message));
    EXPECT_FALSE(window.get_message(message));  // nothing waits: a quit, not a hang
    EXPECT_EQ(message.kind, WindowMessageKind::quit);
}

// Typed text comes as the SDL2 window's text input does: a character per UTF-16 unit.
TEST(HeadlessWindow, TypedTextArrivesAsACharacterPerUtf16Unit)
{
    platform::HeadlessWindow window;
    ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 640, 480}}));
    window.type_text(u"a\u00e9\u4e2d\U0001F600");
    // U+1F600 lies above 0xFFFF and arrives as two messages: 0x1F600 - 0x10000 = 0xF600, whose
    // upper bits give 0xD800 + 0x3D = 0xD83D and whose lower ten bits give 0xDC00 + 0x200 =
    // 0xDE00.
    const std::vector<uint64_t> expected = {'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00};
    std::vector<uint64_t> units;
    WindowMessage message;
    while (window.peek_message(message)) {
        EXPECT_EQ(message.kind, WindowMessageKind::character);
        units.push_back(message.wparam);
    }
    EXPECT_EQ(units, expected);
}

TEST(HeadlessWindow, DestroyDropsTheWindowsMessagesButKeepsAQuit)
{
    platform::HeadlessWindow window;
    ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, {0, 0, 640, 480}}));
    window.post_message({WindowMessageKind::mouse_move, 0, 5});
    // The quit is posted behind the mouse move, so finding it first after destroy shows that the
    // move was removed and not merely overtaken.
    window.post_message({WindowMessageKind::quit, 0, 0});
    window.destroy();
    EXPECT_FALSE(window.is_created());
    WindowMessage message;
    ASSERT_TRUE(window.peek_message(message));
    EXPECT_EQ(message.kind, WindowMessageKind::quit);
    EXPECT_FALSE(window.peek_message(message));
}

TEST(HeadlessWindow, AcceptsMessagesFromOtherThreads)
{
    platform::HeadlessWindow window;
    constexpr int kPerThread = 1000;
    platform::Thread first;
    platform::Thread second;
    // The lambda refers to the window on this stack, so both threads have to be joined before the
    // test returns. The tag travels in lparam and tells the reader which thread posted.
    auto post = [&window](int64_t tag) {
        for (int i = 0; i < kPerThread; ++i)
            window.post_message({WindowMessageKind::command, static_cast<uint64_t>(i), tag});
    };
    ASSERT_TRUE(first.start([&] { post(1); }));
    ASSERT_TRUE(second.start([&] { post(2); }));
    // Both joins come before the drain, because an empty queue ends the loop below and would end
    // it too soon while a thread was still posting.
    first.join();
    second.join();
    uint64_t next[3] = {};
    WindowMessage message;
    int count = 0;
    while (window.peek_message(message)) {
        // The tag is used as an index into next, so an unexpected value has to stop the test
        // before the array is touched.
        ASSERT_TRUE(message.lparam == 1 || message.lparam == 2);
        // The two threads may interleave in any way; only the sequence 0, 1, 2 and so on within
        // one tag is required.
        EXPECT_EQ(message.wparam, next[message.lparam]++);  // each thread's order is kept
        ++count;
    }
    // The order check alone would miss messages lost from the end of a thread's run, so the total
    // is compared as well.
    EXPECT_EQ(count, 2 * kPerThread);
}

TEST(Clipboard, KeepsTheLastText)
{
    EXPECT_TRUE(platform::set_clipboard_text("first"));
    EXPECT_TRUE(platform::set_clipboard_text("second line\nwith break"));
    EXPECT_EQ(platform::get_clipboard_text(), "second line\nwith break");
    // Empty text is a value like any other: setting it succeeds and replaces the earlier text.
    EXPECT_TRUE(platform::set_clipboard_text(""));
    EXPECT_EQ(platform::get_clipboard_text(), "");
}

}  // namespace

TEST(HeadlessWindow, ShowingMaximisedAndRestoringPostsSizesAndMovesTheRectangle)
{
    platform::HeadlessWindow window;
    const platform::WindowRect placement{100, 50, 100 + 1040, 50 + 827};
    ASSERT_TRUE(window.create({"c", "t", platform::kStyleOverlappedWindow, placement}));
    // The outer size is 1040 by 827, so the frame takes 16 from the width and 39 from the height,
    // leaving 1024 by 788 with the origin at 0, 0.
    EXPECT_EQ(window.client_rect(), (platform::WindowRect{0, 0, 1024, 788}));
    EXPECT_EQ(window.adjust_window_rect({0, 0, 1024, 768}, platform::kStyleOverlappedWindow, true).height(), 768 + 59);
    // A popup has no frame, so its height stays 768 with the same arguments that add 59 to the
    // overlapped window.
    EXPECT_EQ(window.adjust_window_rect({0, 0, 1024, 768}, platform::kStylePopup, true).height(), 768);
    struct Case {
        platform::ShowCommand command;
        uint64_t size_kind;
        platform::WindowRect rect;
    };
    // The cases run in this order on one window: restore has to undo the maximising before it, and
    // minimising reports its size kind but leaves the rectangle at the placement.
    const Case cases[] = {
        {platform::ShowCommand::maximized, platform::kSizeMaximized, window.maximized_area()},
        {platform::ShowCommand::restore, platform::kSizeRestored, placement},
        {platform::ShowCommand::minimized, platform::kSizeMinimized, placement},
    };
    for (const Case& c : cases) {
        window.show(c.command);
        WindowMessage message;
        // A starting value meant to match no expected kind, so a show that posts no size message
        // fails the comparison.
        uint64_t size_kind = 99;
        // The loop empties the queue, so the next case sees only messages from its own show; if
        // several sizes are waiting, the last one counts.
        while (window.peek_message(message)) {
            if (message.kind == WindowMessageKind::size)
                size_kind = message.wparam;
        }
        EXPECT_EQ(size_kind, c.size_kind);
        EXPECT_EQ(window.window_rect(), c.rect);
    }
    // Detaching returns a nonzero value for the context the window held, and afterwards the window
    // must report that it has none.
    EXPECT_EQ(window.detach_input_context() != 0, true);
    EXPECT_FALSE(window.has_input_context());
}

}  // namespace zyn::platform
