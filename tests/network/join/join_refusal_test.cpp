// Join requests the server refuses, each reported by the client as the
// status its connection ended with, and what the refusals are keyed on.

#include <gtest/gtest.h>

#include <string>

#include "network/session_world.h"
#include "wire/network_clock_fixture.h"

namespace zyn::network {
namespace {

// Runs a server and its clients inside one SessionWorld and checks which join requests are turned
// away, with which status, and what the server remembers about an address or id between attempts.
// A test sets limits and passwords on the server, optionally chooses the next client's address,
// adds the client and runs frames until it has joined or its connection has ended. Status 0 means
// the connection has not ended, so status_of also returns 0 when its 400 frames run out. Time
// windows are crossed by advancing the shared network clock, not by waiting.
class JoinRefusalTest : public wire::NetworkClockTest {
protected:
    // Frames until the client's connection ended; its status.
    int32_t status_of(SessionWorld& world, int32_t client)
    {
        (void)world.run_until([&] { return world.client(client).session->last_status() != 0; }, 400);
        return world.client(client).session->last_status();
    }

    FixtureSites sites;
};

// Over the in-memory link and over UDP on 127.0.0.1.
TEST_F(JoinRefusalTest, EachRefusalEndsTheClientWithItsStatus)
{
    constexpr uint64_t kAliceId = 0xA11CE;
    // One refusal: how the world is prepared, what the refused client sends and the status it must
    // end with. A row that gives {} for client_settings gets an empty function, not the default
    // that does nothing, which is why the loop tests it before calling.
    struct Case {
        const char* name;
        std::function<void(SessionWorld&)> prepare;  // before the refused client connects
        const char* player = "Carol";
        core::EngineString password = core::EngineString();
        std::function<void(SessionSettings&)> client_settings = [](SessionSettings&) {};
        int32_t status = 0;
        uint64_t player_id = 0;  // 0: the world's own for the client
    };
    // The ASSERT leaves only this lambda. If Alice fails to join, the failure is recorded and the
    // case still runs on.
    const auto alice_joins = [](SessionWorld& world) {
        const int32_t alice = world.add_client("Alice", "", SessionWorld::settings(core::NetworkMode::client),
                                               kAliceId);
        ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
    };
    const std::vector<Case> cases = {
        {"wrong password",
         [](SessionWorld& world) {
             // The three passwords are, in order, those of the server, the private slots and the
             // administrator.
             world.server->set_passwords({"secret", "", ""});
         },
         "Carol",
         "guess",
         {},
         kRefusedWrongPassword},
        {"taken name, in other letters", alice_joins, "aLiCe", "", {}, kRefusedNameTaken},
        {"different module widths", [](SessionWorld&) {}, "Carol", "",
         [](SessionSettings& settings) { ++settings.events.widths.troop; }, kRefusedDataMismatch},
        {"server full",
         [&](SessionWorld& world) {
             // The host takes one of the two places and Alice the other, so Carol finds none left.
             world.server->set_player_limits(2, 2);
             alice_joins(world);
         },
         "Carol",
         "",
         {},
         kRefusedServerFull},
        {"full except for private slots",
         [&](SessionWorld& world) {
             // The second limit includes the private slots: two places are open to everybody and a
             // third is private. Host and Alice fill the open ones, and Carol, who sends no
             // private password, is refused with a status of its own.
             world.server->set_player_limits(2, 3);
             alice_joins(world);
         },
         "Carol",
         "",
         {},
         kRefusedFullForNonPrivate},
        {"name not valid", [](SessionWorld&) {}, "Carol Smith", "", {}, kRefusedPlayer},
        {"campaign client at a battle server", [](SessionWorld&) {}, "Carol", "",
         [](SessionSettings& settings) { settings.mode = core::NetworkMode::campaign_client; }, kRefusedVersionOrMode},
        {"banned",
         [&](SessionWorld& world) {
             alice_joins(world);
             // Client 0 is Alice, the first one added. Her kick is waited for, and the next client
             // then comes under another name but with her id, so the ban is what refuses it and
             // not the name.
             world.server->ban(world.server_slot_of(0), 600.0);
             EXPECT_EQ(status_of(world, 0), 12) << "a ban kicks";
         },
         "Carol",
         "",
         {},
         kRefusedPlayer,
         kAliceId},
    };
    // A fresh world for each pairing of transport and case keeps bans, names and limits from
    // leaking into the next one.
    for (const WorldTransport transport : {WorldTransport::memory, WorldTransport::udp}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (transport == WorldTransport::udp ? " over UDP" : " over the link"));
            SessionWorld world(transport);
            world.start_server();
            // Set before prepare runs, so that the cases about a full server can lower the limits
            // again.
            world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
            c.prepare(world);
            SessionSettings settings = SessionWorld::settings(core::NetworkMode::client);
            if (c.client_settings)
                c.client_settings(settings);
            // Created after prepare and just before the refused client, so the message count
            // belongs to this refusal and not to the setup, where the ban case already ends a
            // connection.
            const ShownMessages shown;
            const int32_t carol = world.add_client(c.player, c.password, settings, c.player_id);
            // This call also runs the frames, so it has to stay ahead of the checks below, which
            // only read what happened.
            EXPECT_EQ(status_of(world, carol), c.status);
            EXPECT_TRUE(was_told_status(world.client(carol).side(), c.status)) << "the player is told";
            EXPECT_EQ(shown.count_of(connection_status_message_key(c.status)), 1) << "on screen";
            EXPECT_FALSE(world.client(carol).has_joined());
            EXPECT_EQ(world.client(carol).side().count(Told::Kind::started), 0);
        }
    }
}

TEST_F(JoinRefusalTest, TheRightPasswordsGiveTheirKindOfSlot)
{
    struct Case {
        const char* password;
        wire::JoinType kind;
    };
    // All three passwords are set at once, and the one the client sends decides its kind of slot:
    // "friends" gives a private slot without the server password being sent too.
    const Case cases[] = {{"open", wire::JoinType::public_slot},
                          {"friends", wire::JoinType::private_slot},
                          {"admin", wire::JoinType::administrator}};
    for (const Case& c : cases) {
        SessionWorld world(WorldTransport::memory);
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        world.server->set_passwords({"open", "friends", "admin"});
        const int32_t carol = world.add_client("Carol", c.password);
        ASSERT_TRUE(world.run_until([&] { return world.client(carol).has_joined(); })) << c.password;
        const int32_t slot = world.server_slot_of(carol);
        // Declared after the world, so the lock is released before the world and its server are
        // destroyed at the end of the iteration.
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        EXPECT_EQ(world.server->peers().peer_at(slot).join_type, c.kind) << c.password;
    }
}

// A ban holds the address as well as the id the client chose: another id
// from the same address is refused too.
TEST_F(JoinRefusalTest, ABannedPlayerIsRefusedUnderAnyId)
{
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    // Has to be set before add_client, which gives the new client this address.
    world.next_client_address = platform::NetAddress{0x0A000077, 5000};
    const int32_t alice = world.add_client("Alice", "", SessionWorld::settings(core::NetworkMode::client), 0xAAAAAA);
    ASSERT_TRUE(world.run_until([&] { return world.client(alice).has_joined(); }));
    world.server->ban(world.server_slot_of(alice), 600.0);
    EXPECT_EQ(status_of(world, alice), 12) << "a ban kicks";

    struct Case {
        const char* name;
        platform::NetAddress address;
        uint64_t id;
        int32_t status;
    };
    // Each row keeps one of the two things the ban holds and changes the other. The first also
    // changes the port, from 5000 to 5001, which must not help: the ban goes by the IPv4 address
    // alone.
    const Case cases[] = {
        {"same address, another id", {0x0A000077, 5001}, 0xBBBBBB, kRefusedPlayer},
        {"another address, the same id", {0x0A000078, 5000}, 0xAAAAAA, kRefusedPlayer},
    };
    for (const Case& c : cases) {
        world.next_client_address = c.address;
        const int32_t again = world.add_client("Alice2", "", SessionWorld::settings(core::NetworkMode::client), c.id);
        EXPECT_EQ(status_of(world, again), c.status) << c.name;
    }
    // The control case: address and id are both new, so this join succeeds and shows that the ban
    // does not shut out everybody.
    world.next_client_address = platform::NetAddress{0x0A000079, 5000};
    const int32_t other = world.add_client("Dave", "", SessionWorld::settings(core::NetworkMode::client), 0xCCCCCC);
    EXPECT_TRUE(world.run_until([&] { return world.client(other).has_joined(); })) << "others still join";
}

// Five wrong passwords from an address: the next try is refused without a
// comparison, even with the right password, until a minute has passed.
TEST_F(JoinRefusalTest, PasswordGuessesFromOneAddressAreLimited)
{
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    world.server->set_passwords({"secret", "", ""});
    for (int32_t attempt = 0; attempt < kMaxPasswordFailures; ++attempt) {
        // Each guess comes from a new port, 6000 to 6004 with five attempts, so the failures only
        // add up if the server counts by address without the port.
        world.next_client_address = platform::NetAddress{0x0A000050, static_cast<uint16_t>(6000 + attempt)};
        const int32_t guess = world.add_client("Mallory", core::EngineString::format("guess%d", attempt));
        EXPECT_EQ(status_of(world, guess), kRefusedWrongPassword) << attempt;
        world.client(guess).silent = true;
    }
    world.next_client_address = platform::NetAddress{0x0A000050, 6100};
    const int32_t right = world.add_client("Mallory", "secret");
    // The status is the same as for a wrong password, so the client cannot tell from it that the
    // password was right.
    EXPECT_EQ(status_of(world, right), kRefusedWrongPassword) << "refused without a comparison";
    world.client(right).silent = true;

    world.next_client_address = platform::NetAddress{0x0A000051, 6000};
    const int32_t neighbour = world.add_client("Trent", "secret");
    EXPECT_TRUE(world.run_until([&] { return world.client(neighbour).has_joined(); }))
        << "other addresses are not held up";

    // The extra second matters because an address is still shut out when exactly one full window
    // has passed.
    wire::advance_network_clock(kPasswordFailureWindow + 1.0);
    world.next_client_address = platform::NetAddress{0x0A000050, 6200};
    const int32_t later = world.add_client("Mallory", "secret");
    EXPECT_TRUE(world.run_until([&] { return world.client(later).has_joined(); }));
}

// Guesses at the administrator's and the private slots' passwords count
// like wrong server passwords: after five from an address, the right one is
// refused there until a minute has passed, and other addresses are not held
// up. The server password itself is no guess.
TEST_F(JoinRefusalTest, GuessesAtEveryPasswordFromOneAddressAreLimited)
{
    constexpr int32_t kPublic = static_cast<int32_t>(wire::JoinType::public_slot);
    constexpr int32_t kPrivate = static_cast<int32_t>(wire::JoinType::private_slot);
    constexpr int32_t kAdministrator = static_cast<int32_t>(wire::JoinType::administrator);
    // Slot kinds and refusals share one integer in this test, with refusals negated to keep them
    // apart. A plain wrong password gives the same value as a lock-out, so this constant stands
    // for both.
    constexpr int32_t kLockedOut = -kRefusedWrongPassword;
    // A row describes five equal guesses from one address followed by the right password, tried at
    // three moments: at once, from a neighbouring address, and after the window.
    struct Case {
        const char* what;
        ServerPasswords passwords;
        const char* guess;      // tried kMaxPasswordFailures times
        int32_t guess_outcome;  // the kind of slot it got, or minus the refusal
        const char* right;
        int32_t right_outcome;  // right after the guesses
        int32_t later_outcome;  // past the window, and from another address at once
    };
    // Without a server password a wrong guess still joins as public, yet it is counted: after
    // five, "admin" is refused. In the third row the guess fails outright because a server
    // password is set. In the last row "open" is correct and not counted, so "admin" works
    // straight after five such joins.
    const Case cases[] = {
        {"administrator, no server password", {"", "", "admin"}, "guess", kPublic, "admin", kLockedOut, kAdministrator},
        {"private slots, no server password", {"", "friends", ""}, "guess", kPublic, "friends", kLockedOut, kPrivate},
        {"administrator behind a server password",
         {"open", "", "admin"},
         "guess",
         kLockedOut,
         "admin",
         kLockedOut,
         kAdministrator},
        {"the server password is no guess",
         {"open", "friends", "admin"},
         "open",
         kPublic,
         "admin",
         kAdministrator,
         kAdministrator},
    };
    for (const Case& c : cases) {
        SessionWorld world(WorldTransport::memory);
        world.start_server();
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        world.server->set_passwords(c.passwords);
        // The kind of slot the join got, or minus the code it was refused with.
        const auto outcome_of = [&](int32_t client) {
            (void)world.run_until(
                [&] { return world.client(client).has_joined() || world.client(client).session->last_status() != 0; },
                400);
            world.client(client).silent = true;
            if (!world.client(client).has_joined())
                return -world.client(client).session->last_status();
            std::lock_guard<std::recursive_mutex> hold(world.server->lock());
            return static_cast<int32_t>(world.server->peers().peer_at(world.server_slot_of(client)).join_type);
        };
        // Numbers the tries so that each has its own port and name: first 6000 and "Mallory0",
        // then 6001 and "Mallory1". Earlier guesses may have joined, and a repeated name could be
        // refused as taken instead of for its password.
        int32_t joins = 0;
        const auto join_from = [&](uint32_t ipv4, const char* password) {
            world.next_client_address = platform::NetAddress{ipv4, static_cast<uint16_t>(6000 + joins)};
            return outcome_of(world.add_client(core::EngineString::format("Mallory%d", joins++).c_str(), password));
        };
        for (int32_t attempt = 0; attempt < kMaxPasswordFailures; ++attempt)
            EXPECT_EQ(join_from(0x0A000050, c.guess), c.guess_outcome) << c.what << ", guess " << attempt;
        EXPECT_EQ(join_from(0x0A000050, c.right), c.right_outcome) << c.what << ", right after";
        // The lock-out applies to trying a password, not to the address as such: a client that
        // sends none can still take a public slot. Where a server password is set, an empty one
        // would simply be wrong, so the check is left out.
        if (c.passwords.server.empty()) {
            EXPECT_EQ(join_from(0x0A000050, ""), kPublic) << c.what << ", no password tried";
        }
        // Must come before the clock is advanced, because it shows that another address gets in
        // while the first is still locked out.
        EXPECT_EQ(join_from(0x0A000051, c.right), c.later_outcome) << c.what << ", from a neighbour";
        wire::advance_network_clock(kPasswordFailureWindow + 1.0);
        EXPECT_EQ(join_from(0x0A000050, c.right), c.later_outcome) << c.what << ", a minute later";
    }
}

TEST(JoinGuard, PasswordsCompareWholeTexts)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // "secret" against "secret2" catches a comparison that stops at the end of the shorter text,
    // and the empty text is tried against both an empty and a filled one. Each pair is also
    // compared the other way round, so the result may not depend on which text is longer.
    const Case cases[] = {
        {"", "", true},        {"secret", "secret", true}, {"secret", "secreT", false}, {"secret", "secret2", false},
        {"secret", "", false}, {"a", "b", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(texts_equal_in_constant_time(core::EngineString(c.a), core::EngineString(c.b)), c.equal)
            << c.a << " / " << c.b;
        EXPECT_EQ(texts_equal_in_constant_time(core::EngineString(c.b), core::EngineString(c.a)), c.equal)
            << c.b << " / " << c.a;
    }
}

// The name a player first joined under follows its id and address; the id
// alone, which anyone may send, does not carry it.
TEST_F(JoinRefusalTest, AReturningPlayerKeepsItsFirstNameOnlyFromItsOwnAddress)
{
    SessionWorld world(WorldTransport::memory);
    world.start_server();
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    // A second client that stays for the whole test. The names are read from its peer table, so
    // the test covers what the server tells other players and not just what it keeps itself.
    const int32_t watcher = world.add_client("Watcher");
    ASSERT_TRUE(world.run_until([&] { return world.client(watcher).has_joined(); }));
    struct Case {
        const char* name;
        platform::NetAddress address;
        uint64_t id;
        const char* shown;
    };
    // The rows build on each other and must stay in this order: the first makes the server
    // remember "Alice" for this address and id. The second differs in port and name and is still
    // shown as "Alice"; the third differs in address and keeps its own name.
    const Case cases[] = {
        {"Alice", {0x0A000060, 7000}, 0x123456, "Alice"},
        {"Alicia", {0x0A000060, 7001}, 0x123456, "Alice"},     // the same player, renamed
        {"Mallory", {0x0A000061, 7000}, 0x123456, "Mallory"},  // someone sending Alice's id
    };
    for (const Case& c : cases) {
        world.next_client_address = c.address;
        const int32_t client = world.add_client(c.name, "", SessionWorld::settings(core::NetworkMode::client), c.id);
        ASSERT_TRUE(world.run_until([&] { return world.client(client).has_joined(); })) << c.name;
        const int32_t slot = world.server_slot_of(client);
        NetworkSession& seen_by = *world.client(watcher).session;
        // The watcher hears of the new player separately, possibly some frames after that player's
        // own join, so its table is polled before the name is read.
        ASSERT_TRUE(world.run_until([&] {
            std::lock_guard<std::recursive_mutex> hold(seen_by.lock());
            return seen_by.peers().peer_at(slot).joined;
        })) << c.name;
        {
            std::lock_guard<std::recursive_mutex> hold(seen_by.lock());
            EXPECT_EQ(seen_by.peers().peer_at(slot).name, c.shown) << c.name;
        }
        world.client(client).session->stop(0.0);
        world.client(client).silent = true;
        // The condition is never true, so this runs exactly five frames. They give the departure
        // time to reach the server and the watcher before the next row joins with the same id.
        world.run_until([] { return false; }, 5);
    }
}

}  // namespace
}  // namespace zyn::network
