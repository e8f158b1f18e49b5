// The battle-order line as the commanding player reads it: the addressed
// groups named and joined in the language, the order's line or the call to
// attention around them, and in a network game the player's name first.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/language_table.h"
#include "mission/network/mission_event_apply.h"
#include "mission/teams/division_fixture.h"
#include "mission/teams/order_message.h"
#include "support/source_dir.h"

namespace zyn::mission {
namespace {

constexpr uint32_t kOrderLineColour = 0xFFDDEE88;
constexpr int32_t kCharge = 2;
constexpr int32_t kHoldFire = 12;

uint32_t division_command(uint32_t command) { return command << 24; }
uint32_t order_code(uint32_t code) { return code << 12; }

// The language's texts: groups 1 and 3 are named, group 2 keeps its key;
// the charge's translation takes the wrong arguments.
constexpr const char* kTexts = "ui_everyone|Everyone\n"
                               "ui_everyone_around_me|Everyone around me\n"
                               "ui_str_and_str|%s and %s\n"
                               "ui_str_comma_str|%s, %s\n"
                               "ui_str_hear_me|%s, hear me!\n"
                               "ui_hold_fire_e_|%s, hold your fire!\n"
                               "ui_charge_e_|%d charge\n"
                               "ui_group_1|Infantry\n"
                               "ui_group_3|Cavalry\n";

class OrderMessageTest : public DivisionTest {
protected:
    void SetUp() override
    {
        DivisionTest::SetUp();
        m_home.write_file("languages/en/orders.csv", kTexts);
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    }

    static OrderMessage message(int32_t kind, const std::vector<int32_t>& values)
    {
        OrderMessage m;
        m.kind = kind;
        for (int32_t value : values)
            m.add_value(value);
        return m;
    }
};

TEST_F(OrderMessageTest, TheLineNamesAndJoinsTheGroups)
{
    struct Case {
        const char* what;
        int32_t kind;
        std::vector<int32_t> values;
        const char* line;
    };
    const Case cases[] = {
        {"one group", kOrderMessageOrder, {kHoldFire, 0}, "Infantry, hold your fire!"},
        {"two groups", kOrderMessageOrder, {kHoldFire, 0, 2}, "Infantry and Cavalry, hold your fire!"},
        {"three groups", kOrderMessageOrder, {kHoldFire, 0, 1, 2}, "Infantry, ui_group_2 and Cavalry, hold your fire!"},
        {"everyone and those around",
         kOrderMessageOrder,
         {kHoldFire, -1, 9},
         "Everyone and Everyone around me, hold your fire!"},
        {"a translation taking other arguments", kOrderMessageOrder, {kCharge, 2}, "Cavalry, charge!"},
        {"an order without a line", kOrderMessageOrder, {40, 0, 2}, "Infantry and Cavalry"},
        {"a call to attention", kOrderMessageSelection, {0, 2}, "Infantry and Cavalry, hear me!"},
        {"a call to all", kOrderMessageSelection, {-1}, "Everyone, hear me!"},
        {"an order to no group", kOrderMessageOrder, {kHoldFire}, ""},
        {"a call to no group", kOrderMessageSelection, {}, ""},
        {"nothing", kOrderMessageNothing, {0, 2}, ""},
    };
    for (const Case& c : cases) {
        const OrderMessage m = message(c.kind, c.values);
        EXPECT_EQ(std::string(m.build_text().c_str()), c.line) << c.what;
    }
    std::vector<int32_t> many(kOrderMessageValueLimit + 1, 9);
    many.front() = kHoldFire;
    many.back() = 0;  // the 33rd value
    EXPECT_EQ(std::string(message(kOrderMessageOrder, many).build_group_list().c_str()).find("Infantry"),
              std::string::npos)
        << "a value past the limit is not listed";
}

// Every order's line in the program's own English texts, and a message no
// one gave an order or a call to.
TEST_F(OrderMessageTest, EachOrderReadsAsItsLineInTheProgramsLanguage)
{
    core::language_table().clear();
    core::language_table().set_language_code(core::EngineString("en"));
    core::language_table().load_language_files(core::EngineString((test_support::source_dir() + "/game/").c_str()));
    m_home.write_file("languages/en/groups.csv", "ui_group_1|Infantry\nui_group_3|Cavalry\n");
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    const char* lines[kOrderCount] = {
        "hold this position!", "follow me!",          "charge!",
        "mount your horses!",  "dismount!",           "advance!",
        "fall back!",          "stand closer!",       "spread out!",
        "use blunt weapons!",  "use any weapon!",     "stand your ground!",
        "hold your fire!",     "fire at will!",       "retreat!",
        "use melee weapons!",  "use ranged weapons!", "fire at my command!",
        "all fire now!",       "left, fire now!",     "middle, fire now!",
        "right, fire now!",    "form one row!",       "form two rows!",
        "form three rows!",    "form four rows!",     "form five rows!",
    };
    for (int32_t order = 0; order < kOrderCount; ++order) {
        const OrderMessage m = message(kOrderMessageOrder, {order, 0, -1, 2});
        EXPECT_EQ(std::string(m.build_text().c_str()), std::string("Infantry, Everyone and Cavalry, ") + lines[order])
            << order_message_key(order);
    }
    EXPECT_EQ(std::string(message(kOrderMessageSelection, {9}).build_text().c_str()), "Everyone around me, hear me!");
    EXPECT_EQ(order_message_key(kOrderCount), nullptr);
    OrderMessage unset;
    unset.add_value(0);
    EXPECT_EQ(std::string(unset.build_text().c_str()), "") << "a new message is neither an order nor a call";
}

// The player's own commands through the agent's command word: an order to
// the divisions it leads, then a call to attention as it takes them all.
TEST_F(OrderMessageTest, ThePlayersOrdersAndCallsShowTheirLines)
{
    Mission& m = the_mission();
    Agent& player = soldier(0, 0);
    player.controller = kControllerLocalPlayer;
    m.player_agent = player.id();
    Team& team = m.get_team(0);
    set_commanded(team, player.id(), {0, 2});
    clear_log();
    player.movement_controls = order_code(8);  // hold fire
    player.apply_order_commands();
    ASSERT_FALSE(m_log->screen().empty());
    EXPECT_EQ(m_log->screen().back().text, "Infantry and Cavalry, hold your fire!");
    EXPECT_EQ(m_log->screen().back().argb, kOrderLineColour);

    clear_log();
    player.movement_controls = division_command(1);  // select division 0 alone
    set_commanded(team, player.id(), {0});
    team.get_division(0).commander = -1;
    player.apply_order_commands();
    ASSERT_FALSE(m_log->screen().empty());
    EXPECT_EQ(m_log->screen().back().text, "Infantry, hear me!");
}

// In a network game the line starts with the commanding player's name; on
// the server it also goes to that player.
TEST_F(OrderMessageTest, ANetworkGamesLineNamesThePlayer)
{
    Agent& commander = network_commander(3, {0, 2});
    the_mission().player_agent = commander.id();  // the host watches as this commander
    clear_log();
    m_network.events.clear();
    commander.movement_controls = order_code(8);
    commander.apply_order_commands();
    ASSERT_FALSE(m_log->screen().empty());
    EXPECT_EQ(m_log->screen().back().text, "[player 3]: Infantry and Cavalry, hold your fire!");
    bool sent = false;
    for (const MissionEvent& event : m_network.events)
        sent = sent || (event.kind == MissionEventKind::order_message && event.player == 3);
    EXPECT_TRUE(sent);

    const OrderMessage unnamed = message(kOrderMessageOrder, {kHoldFire, 0});
    EXPECT_EQ(std::string(unnamed.build_text().c_str()), "Infantry, hold your fire!") << "no player, no brackets";
}

// Where the line shows and where it goes, by what the program is: a client
// shows every line it is sent; elsewhere the line shows where the
// commander's team is the team of the mission's player agent; a server
// sends it to the commander's player, never to player 0.
TEST_F(OrderMessageTest, TheLineShowsOnThePlayersTeamAndGoesToTheCommandersPlayer)
{
    using core::NetworkMode;
    constexpr int32_t kAi = -1;
    constexpr int32_t kNoViewer = -1;
    Mission& m = the_mission();
    struct Case {
        const char* what;
        NetworkMode mode;
        int32_t commander_team;
        int32_t commander_player;
        int32_t viewer_team;  // of the mission's player agent
        bool shown;
        bool sent;
    };
    const Case cases[] = {
        {"single player, an order on the player's team", NetworkMode::single_player, 0, kAi, 0, true, false},
        {"single player, an order on another team", NetworkMode::single_player, 1, kAi, 0, false, false},
        {"single player without a player agent", NetworkMode::single_player, 0, kAi, kNoViewer, false, false},
        {"a playing host's own team", NetworkMode::hosted_server, 0, 3, 0, true, true},
        {"a playing host's enemies", NetworkMode::hosted_server, 1, 3, 0, false, true},
        {"a server without a player", NetworkMode::standalone_server, 1, 3, kNoViewer, false, true},
        {"the line of player 0", NetworkMode::standalone_server, 1, 0, kNoViewer, false, false},
        {"a client", NetworkMode::client, 1, 3, 0, true, false},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        m_network.disconnect_all();
        if (c.commander_player >= 0)
            m_network.add_peer(c.commander_player, -1, core::Vec3{});
        Agent& commander = soldier(c.commander_team, 0);
        commander.network_player = c.commander_player;
        m.player_agent = c.viewer_team >= 0 ? soldier(c.viewer_team, 0).id() : -1;
        clear_log();
        m_network.events.clear();
        if (c.mode == NetworkMode::client) {
            // A client hears of the line from the server.
            MissionEvent event;
            event.kind = MissionEventKind::order_message;
            event.player = c.commander_player;
            event.value = kOrderMessageOrder;
            event.values = {kHoldFire, 0};
            ASSERT_TRUE(apply_mission_event(m, event)) << c.what;
        } else {
            m.announce_order(c.commander_team, 0, commander.id(), kHoldFire);
        }
        EXPECT_EQ(!m_log->screen().empty(), c.shown) << c.what;
        if (c.shown) {
            const std::string line = m_log->screen().back().text;
            EXPECT_NE(line.find("Infantry, hold your fire!"), std::string::npos) << c.what;
        }
        bool sent = false;
        for (const MissionEvent& event : m_network.events)
            sent = sent || (event.kind == MissionEventKind::order_message && event.player == c.commander_player);
        EXPECT_EQ(sent, c.sent) << c.what;
    }
    m.player_agent = -1;
    core::game_context().network_mode = NetworkMode::single_player;
}

}  // namespace
}  // namespace zyn::mission
