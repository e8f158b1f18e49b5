/*
 * Joins a running battle server as a network client and checks that the client's mission ends up
 * the same as the server's. join_battle_main reads the options and hands run_join to the program
 * wrapper; run_join then connects and keeps pumping session frames through three waits: until it
 * has joined, until the server's mirror file can be read, and until its own mirror lines agree
 * with that file. The file is the only thing compared, with write_mirror_file and read_mirror_file
 * as its two ends. The global mission and the game's network mode are shared state, so the mode is
 * saved first and put back on the way out.
 */
#include "battle_join.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "battle_armies.h"
#include "battle_pictures.h"
#include "battle_mirror.h"
#include "battle_program.h"
#include "picture_folder.h"
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "network/network_manager.h"
#include "network/session/network_session.h"
#include "platform/clock/clock.h"
#include "platform/net/net_address.h"
#include "platform/net/system_random.h"
#include "script/records/mission_template.h"

namespace zyn::tools {

namespace {

using mission::Mission;

// The limits count frames, and each frame sleeps for at least a millisecond. 120000 frames are
// thus two minutes or more, 3600000 an hour or more and 3000 three seconds or more.
constexpr int32_t kJoinFrames = 120000;    // frames of the session the client has to join
constexpr int32_t kPlayFrames = 3600000;   // frames of the session while the server fights its battle
constexpr int32_t kSettleFrames = 3000;    // frames for the last events once the server's lines are there
constexpr int32_t kFileCheckFrames = 100;  // frames between two looks for the server's lines
constexpr uint32_t kSessionPauseMs = 1;
constexpr int32_t kListedDifferences = 8;
constexpr uint32_t kNameNumbers = 10000;  // a joining player's name ends in a number below this
constexpr double kGoodbyeSeconds = 1.5;
constexpr long long kMaxPictureEvery = 1000000;
constexpr int32_t kDefaultPictureEvery = 2000;  // session frames between a client's pictures
// Caps the pictures taken during the battle; the closing one comes on top. At the default interval
// the last of the 40 falls on frame 78000.
constexpr int32_t kMaxJoinPictures = 40;

struct JoinOptions {
    platform::NetAddress server;
    std::string mirror_file;
    std::string pictures;  // the client's pictures' folder; empty: none
    int32_t every = kDefaultPictureEvery;
    // Kept apart from the interval, because an interval equal to the default could not otherwise
    // be told from one not given.
    bool every_given = false;
};

int usage()
{
    std::fprintf(stderr,
                 "usage: zyn_battle --join <a.b.c.d:port> --mirror-file <path> [--pictures <folder> [--every <K>]]\n");
    return 2;
}

// "a.b.c.d:port", a port of 1 to 65535.
bool parse_address(const std::string& text, platform::NetAddress& address)
{
    // The last colon parts host and port, and a text that ends in the colon is refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 >= text.size())
        return false;
    const std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    // At most five digits reach std::stoul, so it can neither throw nor overflow. 99999 gets
    // through here and is refused by the range check below.
    if (port.find_first_not_of("0123456789") != std::string::npos || port.size() > 5)
        return false;
    const unsigned long number = std::stoul(port);
    if (number == 0 || number > 65535 || !platform::parse_ipv4(host.c_str(), address.ipv4))
        return false;
    address.port = static_cast<uint16_t>(number);
    return true;
}

// The words after the address are read in pairs of option and value, so an option without a value
// fails. A repeated option overwrites the earlier one.
bool parse_join(int argc, char** argv, JoinOptions& options)
{
    if (argc < 3 || !parse_address(argv[2], options.server))
        return false;
    for (int i = 3; i < argc; ++i) {
        const std::string word = argv[i];
        if (i + 1 >= argc)
            return false;
        const char* text = argv[++i];
        long long number = 0;
        if (word == "--mirror-file") {
            // An empty path is accepted here and refused by the check at the end, which also
            // catches a missing --mirror-file.
            options.mirror_file = text;
        } else if (word == "--pictures" && text[0] != '\0') {
            // An empty folder name falls through to the refusal, because an empty string in the
            // options means no pictures.
            options.pictures = text;
        } else if (word == "--every" && parse_whole_number(text, 1, kMaxPictureEvery, number)) {
            options.every = static_cast<int32_t>(number);
            options.every_given = true;
        } else {
            return false;
        }
    }
    // --every says how often pictures are taken, so it needs --pictures.
    return !options.mirror_file.empty() && (options.pictures.empty() ? !options.every_given : true);
}

// A name no other player of the game is likely to have taken.
std::string player_name(uint64_t& player_id)
{
    // If the system gives no random bytes, the clock's counter serves as the id. The name takes
    // the last four digits without padding: an id ending in 56789 gives Joiner_6789 and one ending
    // in 70042 gives Joiner_42.
    if (!platform::fill_system_random(&player_id, sizeof player_id))
        player_id = static_cast<uint64_t>(platform::performance_counter());
    return "Joiner_" + std::to_string(player_id % kNameNumbers);
}

bool has_joined(network::NetworkSession& session)
{
    // The lock is held over all three tests, so the index and the slot it points to belong to the
    // same moment. An index of 0 or less does not count as joined, and the slot is checked before
    // it is read.
    std::lock_guard<std::recursive_mutex> hold(session.lock());
    const wire::PeerTable& peers = session.peers();
    return peers.local_player_index > 0 && peers.is_valid_slot(peers.local_player_index) &&
           peers.peer_at(peers.local_player_index).joined;
}

int32_t local_player(network::NetworkSession& session)
{
    std::lock_guard<std::recursive_mutex> hold(session.lock());
    return session.peers().local_player_index;
}

// One step of the session: tick, send, then a short sleep that keeps the waiting loops from taking
// a whole processor core. All of run_join's waits go through here, so their limits count these
// steps.
void run_frame(network::NetworkManager& manager)
{
    manager.tick_frame();
    manager.send_frame();
    platform::sleep_milliseconds(kSessionPauseMs);
}

bool start_client_field(Mission& m, int32_t site_no)
{
    const int32_t template_no = script::find_mission_template_by_id(kPitchedBattleTemplate);
    if (template_no < 0) {
        std::fprintf(stderr, "zyn_battle: the module has no mission template %s\n", kPitchedBattleTemplate);
        return false;
    }
    // The same arguments as in start_pitched_battle, so that the client's field is prepared like
    // the server's. No campaign is set here and no random source is seeded.
    m.prepare(template_no, site_no, 0, 0, {0, 1}, 0, 1);
    m.start();
    return m.scene != nullptr;
}

// Returns true only if the client joined, the server's lines were read and no difference was left;
// a timeout at any stage gives false.
bool run_join(const JoinOptions& options)
{
    core::GameContext& context = core::game_context();
    const core::NetworkMode saved_mode = context.network_mode;
    Mission& m = *mission::mission();
    const int32_t site_no = find_site_by_id(kPitchedBattleSite);
    if (site_no < 0) {
        std::fprintf(stderr, "zyn_battle: the module has no site %s\n", kPitchedBattleSite);
        return false;
    }
    // Set before the field is built and the session starts, so that both run in client mode. The
    // site check above can return without restoring anything because it comes earlier.
    context.network_mode = core::NetworkMode::client;
    // A client that draws its view builds the field as a client's mission
    // start does: the site's scene and objects, no men (the server's come
    // with its events).
    if (!options.pictures.empty() && !start_client_field(m, site_no)) {
        context.network_mode = saved_mode;
        return false;
    }
    // Comes after start_client_field, so the teams set up here replace those of the mission start.
    // Without pictures this is all the preparation the mission gets.
    prepare_client_mission(m, site_no,
                           network::SessionSettings::from_configuration(core::NetworkMode::client).player_limit);

    network::NetworkManager& manager = network::network_manager();
    network::ClientConnect connect;
    connect.server = options.server;
    const std::string name = player_name(connect.player_id);
    connect.profile = join_profile(name.c_str());
    char address[platform::kNetAddressTextSize];
    platform::format_net_address(options.server, address);
    bool ok = manager.start_client(core::NetworkMode::client, connect);
    network::NetworkSession* session = manager.session();
    // Testing ok first keeps the session pointer from being used when the client could not start.
    for (int32_t frame = 0; ok && frame < kJoinFrames && session->is_running() && !has_joined(*session); ++frame)
        run_frame(manager);
    // The loop also ends on the frame limit or when the session stops, so joining is asked once
    // more instead of being taken from the way it ended.
    ok = ok && has_joined(*session);
    if (ok)
        std::printf("Joined %s as player %d\n", address, local_player(*session));
    else
        std::printf("Did not join %s\n", address);
    // Pushes the line out before the long wait, so that someone reading the output through a pipe
    // sees it while the battle runs.
    std::fflush(stdout);

    // The battle: the server's lines appear once it is over. A client with
    // pictures draws what its own mission shows of it now and then.
    BattlePictures pictures({options.pictures, 1, false});
    int32_t taken = 0;
    const auto picture = [&](int32_t frame) {
        // Frame 0 divides by any interval, so the first picture comes right after the first
        // session frame. With an interval of 500 the next ones follow at 500 and 1000.
        if (options.pictures.empty() || frame % options.every != 0 || taken >= kMaxJoinPictures)
            return;
        // The client's own frame poses its men where the server's state put them.
        m.update(kBattleFrameSeconds, false);
        pictures.take_numbered_picture(m, "join", taken++);
    };
    std::vector<std::string> theirs;
    bool lines = false;
    for (int32_t frame = 0; ok && !lines && frame < kPlayFrames && session->is_running(); ++frame) {
        run_frame(manager);
        picture(frame);
        // The file is tried on each 100th frame only, which spares the disk. One successful read
        // ends the loop, since the lines are not read again.
        lines = frame % kFileCheckFrames == 0 && read_mirror_file(options.mirror_file, theirs);
    }
    std::vector<std::string> differences = mirror_differences(theirs, mirror_lines(m));
    // The last events may still be on their way when the file appears, so the client's own lines
    // are built and compared afresh after each frame. The wait ends at the first full match;
    // differences still there at the limit are reported.
    for (int32_t frame = 0; lines && !differences.empty() && frame < kSettleFrames && session->is_running(); ++frame) {
        run_frame(manager);
        differences = mirror_differences(theirs, mirror_lines(m));
    }

    if (ok && !options.pictures.empty()) {
        m.update(kBattleFrameSeconds, false);
        pictures.take_numbered_picture(m, "join_end", 0);
    }

    bool mirrored = false;
    // Nothing more to print: the failed join has already been reported, and the result stays
    // false.
    if (!ok) {
    } else if (!lines) {
        std::printf("The server wrote no mirror lines to %s\n", options.mirror_file.c_str());
    } else if (differences.empty()) {
        mirrored = true;
        std::printf("Join mirrors the server: %d agents; %s; %s\n", count_live_agents(m),
                    theirs[theirs.size() - 2].c_str(), theirs.back().c_str());
    } else {
        std::printf("Join differs from the server in %zu ways:", differences.size());
        // The count printed above covers all differences, but only the first 8 are spelled out:
        // with 12, the line says 12 and lists 8.
        for (size_t i = 0; i < differences.size() && i < static_cast<size_t>(kListedDifferences); ++i)
            std::printf("%s %s", i > 0 ? ";" : "", differences[i].c_str());
        std::printf("\n");
    }

    // The session is fetched whether or not the start succeeded, so it may be null here. Stopping
    // it comes before the mode is restored and the mission cleared.
    if (session != nullptr)
        session->stop(kGoodbyeSeconds);
    context.network_mode = saved_mode;
    m.clear();
    return mirrored;
}

}  // namespace

bool is_join_battle(int argc, char** argv) { return argc >= 2 && std::strcmp(argv[1], "--join") == 0; }

int join_battle_main(int argc, char** argv)
{
    JoinOptions options;
    if (!parse_join(argc, argv, options))
        return usage();
    // Pictures are drawn by the OpenGL device without a window.
    if (!options.pictures.empty() && !prepare_pictures(options.pictures))
        return 1;
    // The lambda refers to the local options, so it has to run before this function returns.
    return run_battle_program(
        "Sample", [&options] { return run_join(options); }, options.pictures.empty() ? "headless" : "egl");
}

// Makes one team more than the player limit and resets each with its own number: a limit of 64
// gives teams 0 to 64.
void prepare_client_mission(Mission& m, int32_t site, int32_t player_limit)
{
    m.site = site;
    m.teams.resize(static_cast<size_t>(player_limit) + 1);
    for (int32_t team = 0; team < m.team_count(); ++team)
        m.get_team(team).reset(team);
}

network::JoinProfile join_profile(const char* name)
{
    network::JoinProfile profile;
    profile.name = name;
    return profile;
}

// Writes to a neighbouring file and renames it when complete, so a client polling the path never
// reads half a list. The neighbour lies in the same folder because a rename cannot cross file
// systems.
bool write_mirror_file(const std::string& path, const std::vector<std::string>& lines)
{
    const std::string neighbour = path + ".part";
    {
        // The inner block closes the stream before the rename.
        std::ofstream out(neighbour, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines)
            out << line << '\n';
        // Flushed before the test, because a full disk may show only when the buffered text is
        // really written.
        out.flush();
        if (!out)
            return false;
    }
    std::error_code error;
    std::filesystem::rename(neighbour, path, error);
    return !error;
}

// False means "not there yet" to the polling client, for a missing file and an empty one alike.
// The old lines are kept when the file cannot be opened.
bool read_mirror_file(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    lines.clear();
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return !lines.empty();
}

}  // namespace zyn::tools
