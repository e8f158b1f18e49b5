// A server playing a mission in this process and a player in another, on
// 127.0.0.1: the player hears at its join that the field of view is locked
// and where maps download fast from; then it asks the server for what its
// man should do (pick up an item, drop what a hand holds, a script event),
// and the server does each with the player's man, and nothing once the man
// its peer names is another's.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/objects/mission_object.h"
#include "mission/teams/division_fixture.h"
#include "network/events/event_catalogue.h"
#include "network/join/join_messages.h"
#include "network/player_process.h"
#include "network/session/session_mission_network.h"
#include "network/session_world.h"
#include "network/two_players_fixture.h"
#include "platform/clock/clock.h"
#include "platform/net/udp_socket.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"
#include "support/seam_guard.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

constexpr int32_t kHookParams = 6;
// The server's loop sleeps this long after each frame, so it polls the player's exit code and the
// stage conditions about every 5 ms.
constexpr uint32_t kFrameMs = 5;
// The player gets 20 seconds, and the server's loop waits 5 more, 25 in all, so that a player who
// runs out of time can still exit by itself and have its code read.
constexpr double kPlaySeconds = 20.0;
constexpr const char* kFastDownloadUrl = "http://maps.example.org/sample";

constexpr int kOffersMissed = 10;  // the player's exit when its join told it no lock or no address

// What the server tells the player's process, in order.
enum ServerNote : int32_t { kNoteManRenamed = -1, kNoteDone = -2 };  // a sword's id comes first

// Gives the next whole note, or kNoteDone - 1, which is -3, when none is waiting or a read falls
// short. That value is neither a note nor a sword's id, since ids are 0 or more, so the caller can
// treat it as no news.
int32_t read_note(int from_parent)
{
    int32_t note = 0;
    return read(from_parent, &note, sizeof note) == static_cast<ssize_t>(sizeof note) ? note : kNoteDone - 1;
}

// Turns the values into a wire event and sends it. When the build fails nothing goes out and
// nothing is reported here; the server's side then sees no effect and its stage stops advancing.
void send_request(NetworkSession& session, const EventValues& values)
{
    wire::NetworkEvent event;
    // A copy, so that setting the peer version for this one event leaves the session's own
    // settings as they are.
    EventContext context = session.settings().events;
    context.peer_version = kBuildNumber;
    if (build_event_from_values(EventDirection::client_to_server, values, context, event))
        session.send_to_server(event);
}

EventValues client_request(ClientEvent type, const std::vector<int64_t>& ints)
{
    EventValues values;
    values.type = static_cast<uint16_t>(type);
    // Order matters: the values are written as the event's fields in turn, so a script event's id
    // must come before its parameters.
    for (int64_t v : ints)
        values.add_int(v);
    return values;
}

// The player's process: checks what its join told it, then asks for the
// sword the server names, drops its shield and sends a script event; once
// the server has named another's man it asks that man to drop his sword.
int run_player(int from_parent, uint16_t server_port)
{
    // The notes are read from inside the session's callback, where a blocking read would hold up
    // the session until the server wrote. The old flags are read first so that O_NONBLOCK is added
    // to them and does not replace them.
    fcntl(from_parent, F_SETFL, fcntl(from_parent, F_GETFL) | O_NONBLOCK);
    bool offers_right = false;
    // Counts the rounds of requests sent: 0 before the sword's id is known, 1 after the first
    // three, 2 after the last. Each round is thereby sent once, though the callback runs many
    // times.
    int32_t asked = 0;
    const int joined = join_as_player(
        SessionWorld::settings(core::NetworkMode::client), server_port, "Alice", kPlaySeconds,
        [&](NetworkSession& session, bool has_joined) {
            // True keeps the session going and false ends it, so the callback just waits until the
            // join is complete.
            if (!has_joined)
                return true;
            // The offers are read again on each call until the sword's id arrives, and the last
            // reading counts, so offers that come a little after the join are still seen.
            if (asked == 0) {
                // The session's lock is held for the reading of the offers alone and is released
                // at the end of this block, before a request is sent.
                std::lock_guard<std::recursive_mutex> hold(session.lock());
                const ServerOffers& offers = session.server_offers();
                // A locked view is a range with a single value: both ends must be 75. The server's
                // side sets just the lock and the address, so the 75 comes from the session.
                offers_right = offers.fov_locked && offers.fov_low == 75.0f && offers.fov_high == 75.0f &&
                               offers.fast_download && offers.fast_download_url == kFastDownloadUrl;
            }
            const int32_t note = read_note(from_parent);
            if (note == kNoteDone)
                return false;
            // The sign tells the notes apart: a sword's id is 0 or more, while the two named notes
            // are -1 and -2.
            if (asked == 0 && note >= 0) {
                send_request(session, client_request(ClientEvent::pick_up_item, {note}));
                // The request names a hand, not a slot. The slot constant serves here because the
                // shield's slot number is also the number of the hand expected to be emptied,
                // wielded[1].
                send_request(session, client_request(ClientEvent::drop_item, {kShieldSlot}));
                send_request(session, client_request(ClientEvent::script_event_2, {6, 7, -3}));
                asked = 1;
            } else if (asked == 1 && note == kNoteManRenamed) {
                // By now the peer names the other man, who does hold a sword, so a server that
                // skipped the ownership check would visibly make him drop it.
                send_request(session, client_request(ClientEvent::drop_item, {kSwordSlot}));
                asked = 2;
            }
            return true;
        });
    // A failed join is reported with its own code, ahead of the offers, which mean nothing without
    // a join.
    if (joined != kPlayerJoined)
        return joined;
    return offers_right ? kPlayerJoined : kOffersMissed;
}

// Sets up the server's half in the test's own process: item kinds, a network message script that
// records what it is given, and the global network mode, which is put back afterwards so that
// later tests do not run as a hosted server.
class PlayerRequestsAcrossProcessesTest : public mission::DivisionTest {
protected:
    void SetUp() override
    {
        DivisionTest::SetUp();
        wire::release_network_clock();
        load_item_kinds(sword_and_shield_kinds());
        // The module's network message script traces its six parameters.
        std::string hook = "1\ngame_receive_network_message 0 " + std::to_string(2 * kHookParams) + "\n";
        // Parameters are numbered from 1, each stored in a register of its own. Six stores and six
        // traces make the 12 operations announced in the script's header, so a change to either
        // loop must change that count too.
        for (int32_t p = 1; p <= kHookParams; ++p)
            hook += std::to_string(script::kOpStoreParameter) + " 2 " + std::to_string(test_support::reg(p)) + " " +
                    std::to_string(p) + "\n";
        for (int32_t p = 1; p <= kHookParams; ++p)
            hook += std::to_string(script::kTestTrace) + " 1 " + std::to_string(test_support::reg(p)) + "\n";
        load_scripts(hook);
        // The test takes a trace with something in it as the sign that the player's script event
        // arrived, so it must start empty.
        m_executor.trace.clear();
        saved_mode = core::game_context().network_mode;
    }
    void TearDown() override
    {
        the_mission().clear();
        core::game_context().network_mode = saved_mode;
        DivisionTest::TearDown();
    }

    // Walks the live objects and compares their kind alone, leaving them in place. The test counts
    // by kind because an object's id can be used again once the object is gone.
    int32_t dropped_of_kind(int32_t kind)
    {
        int32_t count = 0;
        mission::MissionObjectPool& pool = the_mission().mission_object_pool;
        for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id))
            count += pool.get(id).kind == kind ? 1 : 0;
        return count;
    }

    FixtureSites sites;
    core::NetworkMode saved_mode = core::NetworkMode::single_player;
};

TEST_F(PlayerRequestsAcrossProcessesTest, TheServerDoesWhatAPlayerInAnotherProcessAsksOfItsOwnManAlone)
{
    // Port 0 lets the system pick a free port. The socket is bound before the fork so that the
    // child can be told the real number.
    std::unique_ptr<platform::UdpSocket> socket = platform::UdpSocket::open({platform::kLoopbackIpv4, 0});
    ASSERT_TRUE(socket);
    const uint16_t port = socket->local_address().port;
    // Forked before the server is started with its network thread, because a forked child keeps
    // just the calling thread and would inherit locks in whatever state the others left them.
    ChildProcess player = fork_child([port](int from_parent, int) { return run_player(from_parent, port); });
    ASSERT_GT(player.pid, 0);

    core::game_context().network_mode = core::NetworkMode::hosted_server;
    SessionSettings settings = SessionWorld::settings(core::NetworkMode::hosted_server);
    settings.lock_fov = true;
    settings.fast_download_url = core::EngineString(kFastDownloadUrl);
    NetworkSession server(settings, &the_mission());
    SessionMissionNetwork server_network(&server, &the_mission());
    // Declared after the session and the network object it points to, so it is destroyed before
    // them.
    test_support::SeamGuard<mission::MissionNetwork> seam(mission::mission_network_seam(), &server_network);
    ASSERT_TRUE(server.start_server(std::move(socket), SessionWorld::profile("Host"), SessionWorld::mission(),
                                    SessionThreads::network));
    server.set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);

    // Each stage waits for the effects of the step before it, and moves on after the next note has
    // been written. A failed write leaves the stage where it was, which the check after the loop
    // reports.
    enum class Stage { joining, asked, renamed, done };
    Stage stage = Stage::joining;
    int32_t slot = -1;
    int32_t sword = -1;
    mission::Agent* own = nullptr;
    mission::Agent* other = nullptr;
    const auto note = [&](int32_t value) { return write(player.to_child, &value, sizeof value) == sizeof value; };
    const std::string not_own_line_end = " to drop the item of hand 0, but that agent is not its own";
    int player_exit = -1;
    const auto start = std::chrono::steady_clock::now();
    while (player_exit == -1 && seconds_since(start) < kPlaySeconds + 5.0) {
        server.run_frame();
        if (stage == Stage::joining) {
            std::lock_guard<std::recursive_mutex> hold(server.lock());
            for (int32_t s = 1; s < server.peers().slot_count() && slot < 0; ++s)
                if (server.peers().peer_at(s).joined)
                    slot = s;
            if (slot > 0) {
                // The player's man holds a shield alone, the other man a sword and a shield.
                own = &soldier(0, 1, 40.0f, 50.0f);
                // Ownership is recorded on both sides: the agent names the player's slot here, and
                // the peer names the agent below. The last step changes the peer's side alone.
                own->network_player = slot;
                own->controller = mission::kControllerRemotePlayer;
                own->items[kShieldSlot] = script::ItemSlot(kShield, 100);
                // The index is the hand and the value is the item slot it holds, with -1 for an
                // empty hand. His weapon hand is free for the sword.
                own->wielded = {-1, kShieldSlot};
                other = &soldier(0, 2, 44.0f, 50.0f);
                arm(*other);
                server.peers().peer_at(slot).agent = own->id();
                core::Position at;
                at.set_identity();
                // Half a unit from the man, so at about x 40.5 for a man at 40, within his reach.
                at.origin = core::Vec4{own->position.x + 0.5f, own->position.y, 0.0f, 1.0f};
                sword = the_mission().add_mission_object(mission::kObjectDroppedItem, kSword, 0, at, -1, -1);
                // The id goes out last, after the man, the peer and the sword are in place,
                // because the player sends its requests as soon as it reads it.
                if (sword < 0 || !note(sword))
                    break;
                stage = Stage::asked;
            }
        } else if (stage == Stage::asked) {
            // The dropped shield may take the picked-up sword's object id.
            if (dropped_of_kind(kSword) == 0 && own->items[kShieldSlot].is_empty() && !m_executor.trace.empty()) {
                EXPECT_EQ(own->items[kSwordSlot].kind, kSword) << "the man took the sword";
                EXPECT_EQ(own->wielded[1], -1) << "the shield left his hand";
                EXPECT_EQ(dropped_of_kind(kShield), 1) << "the shield lies on the ground";
                EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{slot, 6, 7, -3, 0, 0}))
                    << "the script event, from the player";
                {
                    // The peer is changed before the note is written, so the player's next request
                    // cannot be judged by the old name.
                    std::lock_guard<std::recursive_mutex> hold(server.lock());
                    server.peers().peer_at(slot).agent = other->id();
                }
                // Emptied before the note, so that the refusal found later must come from the last
                // request.
                clear_log();
                if (!note(kNoteManRenamed))
                    break;
                stage = Stage::renamed;
            }
        } else if (stage == Stage::renamed) {
            // The refusal line shows that the request arrived and was turned down. Seeing the
            // other man unchanged would prove nothing if the request were still in flight.
            if (logged("Player " + std::to_string(slot) + " asked agent " + std::to_string(other->id()) +
                       not_own_line_end)) {
                if (!note(kNoteDone))
                    break;
                stage = Stage::done;
            }
        }
        platform::sleep_milliseconds(kFrameMs);
        player_exit = exit_code_if_ended(player);
    }
    // A break or the time limit can leave the loop with the player still running, so the child is
    // ended here before the results are judged.
    end_child(player, player_exit);
    server.stop(0.0);

    EXPECT_EQ(player_exit, kPlayerJoined)
        << "the player's side (" << kOffersMissed << ": its join told no lock or address)";
    ASSERT_EQ(stage, Stage::done) << "the server did not do all the player asked: the sword lies "
                                  << (dropped_of_kind(kSword) != 0) << ", the shield held "
                                  << !own->items[kShieldSlot].is_empty() << ", script events heard "
                                  << m_executor.trace.size();
    EXPECT_EQ(other->wielded, (std::array<int32_t, 2>{kSwordSlot, kShieldSlot})) << "the other man dropped nothing";
    EXPECT_EQ(other->items[kSwordSlot].kind, kSword);
    // Neither sword is on the ground: the first was picked up and the other man's was not dropped.
    EXPECT_EQ(dropped_of_kind(kSword), 0);
}

}  // namespace
}  // namespace zyn::network
