// The chat event the battle's line sends from a client, read back as the
// server reads it: the kind of chat, the text, and a long line cut to what
// the event carries without splitting a character.

#include <gtest/gtest.h>

#include <string>

#include "network/events/event_catalogue.h"
#include "network/events/event_values.h"
#include "wire/bits/bit_stream.h"
#include "wire/events/network_event.h"
#include "windows/battle/hud/battle_chat_outlet.h"

namespace zyn::windows {
namespace {

TEST(BattleChatEvent, TheServerReadsTheChatKindAndTheTextCutAtACharacter)
{
    struct Case {
        ChatChannel channel;
        std::string text;
        network::ClientEvent type;
        std::string read;
    };
    const std::string long_ascii(310, 'a');
    // 298 bytes, then a two-byte character that the cut after 299 bytes would split.
    const std::string straddling = std::string(298, 'b') + "\xC3\xA9" + "cc";
    const Case cases[] = {
        {ChatChannel::everyone, "hello all", network::ClientEvent::chat, "hello all"},
        {ChatChannel::team, "to the team", network::ClientEvent::team_chat, "to the team"},
        {ChatChannel::everyone, long_ascii, network::ClientEvent::chat, std::string(299, 'a')},
        {ChatChannel::team, straddling, network::ClientEvent::team_chat, std::string(298, 'b')},
    };
    for (const Case& c : cases) {
        wire::NetworkEvent event;
        ASSERT_TRUE(build_chat_event(c.channel, core::EngineString(c.text.c_str()), event)) << c.read;
        EXPECT_EQ(event.type, static_cast<uint16_t>(c.type)) << c.read;
        wire::BitStream stream = event.payload_stream();
        network::EventValues values;
        ASSERT_TRUE(network::read_event_values(network::EventDirection::client_to_server, event.type, stream,
                                               network::EventContext{}, values));
        EXPECT_EQ(std::string(values.text.c_str()), c.read) << c.text.size();
    }
}

}  // namespace
}  // namespace zyn::windows
