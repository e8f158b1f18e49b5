// The Game's pending-screen stack and the frame the mission leaves for it.

#include <gtest/gtest.h>

#include "campaign/game.h"

namespace zyn::campaign {

// Two pieces of state are checked on a local Game with no campaign running: a last-in, first-out
// stack of screens, each with a kind and an argument, and a stored frame. An argument of 0 may
// mean an empty stack or an entry that carries 0.
TEST(GamePendingScreens, TheTopEntrysArgumentOrZeroAndPopsThatStopAtEmpty)
{
    Game game;
    EXPECT_EQ(game.get_pending_screen_argument(), 0);
    game.pop_pending_screen();
    EXPECT_TRUE(game.screen_stack.empty());
    game.push_pending_screen(1, 17);
    game.push_pending_screen(2, 40);
    EXPECT_EQ(game.get_pending_screen_argument(), 40);
    game.pop_pending_screen();
    EXPECT_EQ(game.get_pending_screen_argument(), 17);
    EXPECT_EQ(game.screen_stack.back().kind, 1);
    game.pop_pending_screen();
    // The third pop for two pushes meets an empty stack and must do nothing.
    game.pop_pending_screen();
    EXPECT_EQ(game.get_pending_screen_argument(), 0);
}

TEST(GameStoredFrame, TheLastPlayerFrameIsKeptWithAUnitScaleAndAZeroVector)
{
    Game game;
    // Other values go in first, so the test fails if storing a frame leaves these two untouched.
    game.last_player_frame.scale = core::Vec4{3.0f, 3.0f, 3.0f, 3.0f};
    game.last_player_frame.second = core::Vec4{1.0f, 2.0f, 3.0f, 4.0f};
    core::Position frame;
    frame.set_identity();
    frame.origin = core::Vec4{5.0f, 6.0f, 7.0f, 0.0f};
    frame.rotate_z(0.3f);
    game.set_last_player_frame(frame);
    EXPECT_EQ(game.last_player_frame.scale, (core::Vec4{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(game.last_player_frame.second, (core::Vec4{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(game.last_player_frame.frame.origin, frame.origin);
    EXPECT_EQ(game.last_player_frame.frame.s, frame.s);
    EXPECT_EQ(game.last_player_frame.frame.f, frame.f);
}

}  // namespace zyn::campaign
