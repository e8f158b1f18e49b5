// The server browser's filter and its favourites: which rows each filter
// hides, what the filter line counts, and how favourites are refreshed,
// missed and forgotten.

#include "network/query/server_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn::network {
namespace {

// Each test starts from rows made by list_server and changes only the fields it is about. The
// untouched row matches the module, version and first game type of list_module, so a filter case
// hides a row for the one reason it names. The filter tests pass such rows through
// server_is_filtered_out and visible_servers, and the favourites tests let the list functions edit
// the vectors in place and then check what is left and in which order.
ServerEntry list_server(const std::string& address, uint16_t port)
{
    ServerEntry entry;
    entry.address = address;
    entry.port = port;
    entry.module_name = "Sample";
    entry.multiplayer_version = 1170;
    entry.player_count = 2;
    entry.ping = 50;
    entry.mission_template_id = 11;
    return entry;
}

// The function maps a game type to its mission template: type 0 gives 11, the template of an
// untouched row, and any other type gives 12.
RunningModule list_module()
{
    return {"Sample", 1170, [](int32_t game_type) { return game_type == 0 ? 11 : 12; }};
}

TEST(ServerListTest, EachFilterHidesTheServersItNames)
{
    struct Case {
        const char* what;
        void (*change_server)(ServerEntry&);
        // In the order of the initialisers: filter on, hide empty servers, hide those with a
        // password, hide other modules or versions, ping step, game type. The ping limit is 50 per
        // step, so 2 means 100, and step 0 sets no limit. Game type 0 accepts any, and n stands
        // for type n - 1.
        ServerFilter filter;
        bool hidden;
    };
    // The ping limit itself still passes, and the switched-off case sets every other filter to
    // show that the first switch overrides them all.
    const Case cases[] = {
        {"ping 101 over limit 100", [](ServerEntry& s) { s.ping = 101; }, {true, false, false, false, 2, 0}, true},
        {"ping 100 at limit 100", [](ServerEntry& s) { s.ping = 100; }, {true, false, false, false, 2, 0}, false},
        {"ping 201 over limit 200", [](ServerEntry& s) { s.ping = 201; }, {true, false, false, false, 4, 0}, true},
        {"filter switched off", [](ServerEntry& s) { s.ping = 999; }, {false, true, true, true, 1, 2}, false},
        {"no players", [](ServerEntry& s) { s.player_count = 0; }, {true, true, false, false, 0, 0}, true},
        {"players", [](ServerEntry&) {}, {true, true, false, false, 0, 0}, false},
        {"password", [](ServerEntry& s) { s.password = true; }, {true, false, true, false, 0, 0}, true},
        {"other version", [](ServerEntry& s) { s.multiplayer_version = 1169; }, {true, false, false, true, 0, 0}, true},
        {"other module", [](ServerEntry& s) { s.module_name = "Other"; }, {true, false, false, true, 0, 0}, true},
        {"other module unfiltered",
         [](ServerEntry& s) { s.module_name = "Other"; },
         {true, false, false, false, 0, 0},
         false},
        {"game type 1 is template 11", [](ServerEntry&) {}, {true, false, false, false, 0, 1}, false},
        {"game type 2 is template 12", [](ServerEntry&) {}, {true, false, false, false, 0, 2}, true},
    };
    for (const Case& c : cases) {
        ServerEntry server = list_server("10.0.0.1", 7240);
        c.change_server(server);
        EXPECT_EQ(server_is_filtered_out(server, c.filter, list_module()), c.hidden) << c.what;
    }
}

TEST(ServerListTest, TheFilterCountsTheHiddenServersAndTheirPlayers)
{
    std::vector<ServerEntry> servers = {list_server("a", 1), list_server("b", 2), list_server("c", 3)};
    servers[0].ping = 300;
    servers[0].player_count = 5;
    servers[2].ping = 160;
    servers[2].player_count = 4;
    FilteredOut hidden;
    // Step 3 is a limit of 150, so the rows with pings 300 and 160 are hidden and their 5 + 4 = 9
    // players are counted.
    const auto shown = visible_servers(servers, {true, false, false, false, 3, 0}, list_module(), hidden);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]->address, "b");
    EXPECT_EQ(hidden.servers, 2);
    EXPECT_EQ(hidden.players, 9);
}

TEST(ServerListTest, AFavouritesSearchRefreshesFoundOnesAndForgetsOnlyLongDeadOnes)
{
    // Seven misses and an age of 1,000. A favourite is dropped only when both limits are reached,
    // and each of the rows below tests one side of that.
    const FavouritePurge purge{7, 1000};
    const int64_t now = 100000;
    std::vector<ServerEntry> favourites = {list_server("found", 1), list_server("dead long ago", 2),
                                           list_server("dead but seen lately", 3), list_server("missed once", 4)};
    favourites[0].missed = 3;
    favourites[1].missed = 7;
    // One past the age limit with seven misses already counted, so the next miss removes it.
    favourites[1].last_seen = now - 1001;
    favourites[2].missed = 7;
    // Exactly at the age limit, which still keeps the row; only its miss count grows, from 7 to 8.
    favourites[2].last_seen = now - 1000;
    // Far past the age limit but without an earlier miss, so age alone does not remove it.
    favourites[3].last_seen = now - 5000;
    ServerEntry found_again = list_server("found", 1);
    found_again.server_name = "Renamed";
    std::vector<ServerEntry> found = {found_again, list_server("stranger", 9)};

    update_favourites_after_search(favourites, found, now, purge);

    ASSERT_EQ(favourites.size(), 3u);
    // A found favourite takes over the fresh answer, here the new name, and its earlier three
    // misses are cleared.
    EXPECT_EQ(favourites[0].server_name, "Renamed");
    EXPECT_EQ(favourites[0].last_seen, now);
    EXPECT_EQ(favourites[0].missed, 0);
    EXPECT_EQ(favourites[1].address, "dead but seen lately");
    EXPECT_EQ(favourites[1].missed, 8);
    EXPECT_EQ(favourites[2].address, "missed once");
    EXPECT_EQ(favourites[2].missed, 1);
    ASSERT_EQ(found.size(), 1u) << "servers that are not favourites leave the favourites list";
    EXPECT_EQ(found[0].address, "found");
}

TEST(ServerListTest, RemovingAFavouriteRemovesEveryEntryOfItsAddressAndPort)
{
    std::vector<ServerEntry> favourites = {list_server("x", 1), list_server("x", 2), list_server("x", 1)};
    std::vector<ServerEntry> listed = {list_server("x", 1), list_server("y", 1)};
    // The entry to remove is itself an element of the listed servers, so this also covers a caller
    // that hands over a row of the very list being trimmed. Address and port must both match: x on
    // port 2 and y on port 1 stay.
    remove_favourite(favourites, listed, listed[0]);
    ASSERT_EQ(favourites.size(), 1u);
    EXPECT_EQ(favourites[0].port, 2);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].address, "y");

    // This row is already a favourite, so only its last-seen time changes to 55, while the next
    // call appends a new one.
    add_favourite(favourites, list_server("x", 2), 55);
    add_favourite(favourites, list_server("z", 2), 56);
    ASSERT_EQ(favourites.size(), 2u) << "adding a favourite twice keeps one";
    EXPECT_EQ(favourites[0].last_seen, 55);
}

}  // namespace
}  // namespace zyn::network
