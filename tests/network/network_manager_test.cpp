// The network manager's frame hands the graphics manager the local player's
// ping, which the frame's ping graph samples.

#include "graphics/graphics_manager.h"
#include "network/network_manager.h"

#include <gtest/gtest.h>

#include <optional>

namespace zyn::network {

TEST(NetworkManagerTest, AFrameWithoutASessionLeavesTheGraphicsManagerNoPing)
{
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    const std::optional<int16_t> saved = graphics.local_player_ping;
    graphics.local_player_ping = 120;  // left from a session that has ended
    NetworkManager manager;
    manager.tick_frame();
    EXPECT_FALSE(graphics.local_player_ping.has_value());
    graphics.local_player_ping = saved;
}

}  // namespace zyn::network
