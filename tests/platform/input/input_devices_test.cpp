// The input layer: devices read the window's queue only while acquired,
// lose the acquisition with the foreground, and buffer mouse events.

#include "platform/input/input_devices.h"
#include "platform/input/input_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zyn::platform {

namespace {

using platform::InputResult;

// Gives each test a fresh queue with a keyboard and a mouse on it, both non-exclusive and
// foreground but not yet acquired. Tests push events into the queue as the window would and then
// read them back through the devices.
class InputDevicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputResult result;
        system = platform::create_input_system(queue, result);
        ASSERT_EQ(result, InputResult::ok);
        keyboard = system->create_keyboard(result);
        mouse = system->create_mouse(result);
        ASSERT_EQ(keyboard->set_cooperative_level(platform::kInputNonExclusive | platform::kInputForeground),
                  InputResult::ok);
        ASSERT_EQ(mouse->set_cooperative_level(platform::kInputNonExclusive | platform::kInputForeground),
                  InputResult::ok);
        // The size has to be set before the mouse is acquired, since an acquired device refuses
        // the change.
        ASSERT_EQ(mouse->set_buffer_size(4), InputResult::ok);
    }

    // Declared before the system and the devices, so it is destroyed after them. The system is
    // created on this queue.
    platform::InputQueue queue;
    std::unique_ptr<platform::InputSystem> system;
    std::unique_ptr<platform::KeyboardDevice> keyboard;
    std::unique_ptr<platform::MouseDevice> mouse;
    uint8_t keys[platform::kKeyboardStateSize] = {};
};

TEST_F(InputDevicesTest, KeyboardReportsThePhysicalStateOnlyWhileAcquired)
{
    // The key goes down while nothing is acquired. The read fails, but the event must not be lost,
    // as the read after the acquisition shows.
    queue.push_key(0x11, true);
    EXPECT_EQ(keyboard->get_state(keys), InputResult::not_acquired);
    ASSERT_EQ(keyboard->acquire(), InputResult::ok);
    // A key that went down before the acquisition reads as down: the state is the keyboard's.
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x11], 0x80);
    queue.push_key(0x11, false);
    queue.push_key(0xC8, true);
    queue.push_key(256, true);  // no such scan code: ignored
    queue.push_key(-1, true);
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x11], 0);
    EXPECT_EQ(keys[0xC8], 0x80);
    // Giving the device up by choice makes later reads answer not_acquired, whereas losing it to
    // another window answers input_lost.
    ASSERT_EQ(keyboard->unacquire(), InputResult::ok);
    EXPECT_EQ(keyboard->get_state(keys), InputResult::not_acquired);
}

TEST_F(InputDevicesTest, ForegroundDevicesAreLostWithTheFocusAndRegainedWithIt)
{
    ASSERT_EQ(keyboard->acquire(), InputResult::ok);
    ASSERT_EQ(mouse->acquire(), InputResult::ok);
    // Nothing happens to the devices at this call. The loss shows at their next read, which
    // handles the queued event.
    queue.push({platform::InputEventKind::focus_lost});
    EXPECT_EQ(keyboard->get_state(keys), InputResult::input_lost);
    // Without the focus a foreground device cannot be acquired again, so a caller has to keep
    // trying until the focus returns.
    EXPECT_EQ(keyboard->acquire(), InputResult::other_app_has_priority);
    platform::MouseState state;
    // The keyboard's read came first, yet the mouse reports the loss as well: one focus event
    // reaches both devices, whichever of them is read first.
    EXPECT_EQ(mouse->get_state(state), InputResult::input_lost);

    // Keys and motion differ here. The key state is followed even without the focus, so this key
    // reads as down after the new acquisition, while the 50 units of motion are discarded.
    queue.push_key(0x1E, true);  // typed into another window
    queue.push_mouse_motion(50, 0);
    queue.push({platform::InputEventKind::focus_gained});
    ASSERT_EQ(keyboard->acquire(), InputResult::ok);
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(mouse->acquire(), InputResult::ok);
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    EXPECT_EQ(state.x, 0) << "motion while the mouse was lost is not counted";
}

TEST_F(InputDevicesTest, BackgroundDevicesKeepTheirAcquisitionButNotWhenTakenAway)
{
    // With the background flag a lost focus leaves the acquisition alone, so the read after
    // focus_lost still succeeds.
    ASSERT_EQ(keyboard->set_cooperative_level(platform::kInputNonExclusive | platform::kInputBackground),
              InputResult::ok);
    ASSERT_EQ(keyboard->acquire(), InputResult::ok);
    queue.push({platform::InputEventKind::focus_lost});
    EXPECT_EQ(keyboard->get_state(keys), InputResult::ok);
    queue.push({platform::InputEventKind::devices_lost});
    EXPECT_EQ(keyboard->get_state(keys), InputResult::input_lost);
    // The acquisition was taken although the level is background, but it can be had back at once,
    // because no focus is needed for it.
    EXPECT_EQ(keyboard->acquire(), InputResult::ok);
}

TEST_F(InputDevicesTest, CooperativeLevelNeedsOneSharingMode)
{
    // A valid level has one flag of each pair: exclusive or non-exclusive, and foreground or
    // background. The three calls leave out the first pair, give both of the first, and give both
    // of the second.
    EXPECT_EQ(keyboard->set_cooperative_level(platform::kInputForeground), InputResult::invalid_argument);
    EXPECT_EQ(keyboard->set_cooperative_level(platform::kInputExclusive | platform::kInputNonExclusive),
              InputResult::invalid_argument);
    EXPECT_EQ(keyboard->set_cooperative_level(platform::kInputNonExclusive | platform::kInputForeground |
                                              platform::kInputBackground),
              InputResult::invalid_argument);
}

TEST_F(InputDevicesTest, MouseStateCountsMotionSinceTheLastReadAndHoldsButtons)
{
    ASSERT_EQ(mouse->acquire(), InputResult::ok);
    // The two motions add up within one read: 3 + 5 = 8 for x and -4 + 1 = -3 for y.
    queue.push_mouse_motion(3, -4);
    queue.push_mouse_motion(5, 1);
    queue.push_mouse_wheel(-120);
    queue.push_mouse_button(1, true);
    queue.push_mouse_button(8, true);  // no such button: ignored
    platform::MouseState state;
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    EXPECT_EQ(state.x, 8);
    EXPECT_EQ(state.y, -3);
    EXPECT_EQ(state.z, -120);
    EXPECT_EQ(state.buttons[1], 0x80);
    EXPECT_EQ(state.buttons[0], 0);
    // Reading consumes the motion and the wheel, so a second read without new events gives zeros.
    // Buttons are a state and not a sum, so the held one is reported again.
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.z, 0);
    EXPECT_EQ(state.buttons[1], 0x80) << "a held button stays down";
}

// A release and a new press that both came between two reads of the
// keyboard (a long device reset): the reads show the key up, then down
// again, so the game sees the press, even when a read of the mouse between
// them took the release off the queue. A click between two reads of the
// mouse alike; a key that changed three times shows as it ends.
TEST_F(InputDevicesTest, AReleaseAndPressBetweenTwoReadsShowAsTwoReads)
{
    ASSERT_EQ(keyboard->acquire(), InputResult::ok);
    ASSERT_EQ(mouse->acquire(), InputResult::ok);
    platform::MouseState state;
    queue.push_key(0x37, true);
    queue.push_key(0x38, true);
    queue.push_mouse_button(0, true);
    // This read sets the starting point for the keyboard: 0x37 and 0x38 are both seen as down, and
    // the changes that follow are counted from here.
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    ASSERT_EQ(keys[0x37], 0x80);
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    ASSERT_EQ(state.buttons[0], 0x80);
    queue.push_key(0x37, false);
    queue.push_key(0x38, false);
    queue.push_mouse_button(0, false);
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);  // takes the events off the queue
    EXPECT_EQ(state.buttons[0], 0);
    // Since the keyboard's last read 0x37 has gone up and down again, two changes that would
    // cancel out if just the final state were shown. 0x38 goes up, down and up, which ends
    // differently from what was last seen and needs no extra read. 0x1E changes once.
    queue.push_key(0x37, true);
    queue.push_key(0x38, true);
    queue.push_key(0x38, false);
    queue.push_key(0x1E, true);
    queue.push_mouse_button(0, true);
    queue.push_mouse_button(0, false);
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x37], 0) << "the release";
    EXPECT_EQ(keys[0x38], 0) << "three changes end released";
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    EXPECT_EQ(state.buttons[0], 0x80) << "a click between two reads";
    // No event was pushed since the previous read, so the press of 0x37 now shown is the change
    // that was held back then.
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x37], 0x80) << "the new press";
    EXPECT_EQ(keys[0x38], 0);
    EXPECT_EQ(keys[0x1E], 0x80);
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    EXPECT_EQ(state.buttons[0], 0) << "the click's release";
    // A third read finds nothing held back and repeats the final state, so the delay lasts for one
    // read only.
    ASSERT_EQ(keyboard->get_state(keys), InputResult::ok);
    EXPECT_EQ(keys[0x37], 0x80) << "held";
}

TEST_F(InputDevicesTest, BufferedEventsComeInOrderAndAFullBufferDropsTheNewest)
{
    EXPECT_EQ(mouse->set_buffer_size(4), InputResult::ok);
    ASSERT_EQ(mouse->acquire(), InputResult::ok);
    EXPECT_EQ(mouse->set_buffer_size(8), InputResult::invalid_argument) << "only while not acquired";
    // Fills the buffer of four exactly: x motion, y motion, button and wheel. The next motion
    // finds no room.
    queue.push_mouse_motion(2, 3);  // two events: X and Y
    queue.push_mouse_button(0, true);
    queue.push_mouse_wheel(1);
    queue.push_mouse_motion(9, 0);  // the buffer is full: dropped

    std::vector<platform::MouseEvent> events;
    // The overflow result still comes with events, here the three oldest that the limit allows. A
    // caller that treats it as a plain failure would throw those away.
    ASSERT_EQ(mouse->get_buffered_events(events, 3), InputResult::buffer_overflow);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, platform::MouseEventKind::x_motion);
    EXPECT_EQ(events[0].data, 2);
    EXPECT_EQ(events[1].kind, platform::MouseEventKind::y_motion);
    EXPECT_EQ(events[1].data, 3);
    EXPECT_EQ(events[2].kind, platform::MouseEventKind::button);
    EXPECT_EQ(events[2].data, 0x80);
    EXPECT_LT(events[0].sequence, events[1].sequence);

    events.clear();
    // The first call removed the events it returned, so only the wheel event is left, and the
    // result is back to ok although an event was lost earlier.
    ASSERT_EQ(mouse->get_buffered_events(events, 10), InputResult::ok) << "the overflow is reported once";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, platform::MouseEventKind::wheel);

    // The immediate state still counted the dropped motion.
    platform::MouseState state;
    ASSERT_EQ(mouse->get_state(state), InputResult::ok);
    // Buffer and state are kept apart: 2 + 9 = 11 includes the motion that found no room, and
    // taking buffered events did not use up the sum.
    EXPECT_EQ(state.x, 11);
}

TEST_F(InputDevicesTest, QueueHandsOverEachEventOnceInOrder)
{
    platform::InputQueue own;
    own.push_key(1, true);
    own.push_mouse_wheel(5);
    std::vector<platform::InputEvent> taken;
    own.take_all(taken);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].kind, platform::InputEventKind::key_down);
    EXPECT_EQ(taken[1].dz, 5);
    // Emptied by hand, so that anything found after the second call must have come from that call.
    taken.clear();
    own.take_all(taken);
    EXPECT_TRUE(taken.empty());
}

}  // namespace

}  // namespace zyn::platform
