// One frame of a listen server with 250 joined clients over the in-memory
// link: the server's tick (receive, time-outs, every client's packet read)
// and its send (the replicated values refreshed, one packet built per client
// whose interval has passed, all flushed), serially on one core. Every
// player's agent (a man of the server's mission) moves, turns and looks
// around each frame, so every client has agent values waiting. The clients run their own frames between the
// server's, outside the timing. Counters: bytes the server sent per client
// per second of game time, and datagrams per tick.
//
// Both are timed in the thread's CPU time (user and system), so that the
// other work of a shared machine stays out of the figures.
//
// The server's frame runs on the widest lanes this processor has, then
// with the lane ceiling at AVX2 (what a processor without AVX-512 takes)
// and at four lanes; each prints the digest of every byte it sent, the
// same for all three.
//
// The anchor, in the same run: the same datagrams built by the plainest
// code and sent through the same in-memory link, the least a server that
// sends these packets pays per frame.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZYN_BENCH_HAS_CALLGRIND 1
#else
#define ZYN_BENCH_HAS_CALLGRIND 0
#endif

#include "core/files/text_file_reader.h"
#include "core/math/math_constants.h"
#include "mission/mission.h"
#include "network/memory/vector_lanes.h"
#include "network/session/network_session.h"
#include "platform/net/memory_link.h"
#include "scene/sites/site_table.h"
#include "wire/packets/network_clock.h"

namespace {

using namespace zyn::network;

// The calling thread's CPU seconds, the kernel's time on its behalf included.
double thread_cpu_seconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Profiling the server's frame alone (see also the instruction counts
// below): with ZYN_BENCH_PERF_CONTROL and
// ZYN_BENCH_PERF_ACK naming the fifos of `perf record -D -1
// --control=fifo:CONTROL,ACK`, the samples are taken only while the
// server runs its frame (the clients' frames stay out of the profile).
class PerfControl {
public:
    PerfControl()
    {
        const char* control = std::getenv("ZYN_BENCH_PERF_CONTROL");
        const char* ack = std::getenv("ZYN_BENCH_PERF_ACK");
        if (control == nullptr || ack == nullptr)
            return;
        m_control = ::open(control, O_WRONLY);
        m_ack = ::open(ack, O_RDONLY);
    }
    ~PerfControl()
    {
        if (m_control >= 0)
            ::close(m_control);
        if (m_ack >= 0)
            ::close(m_ack);
    }
    PerfControl(const PerfControl&) = delete;
    PerfControl& operator=(const PerfControl&) = delete;

    void enable()
    {
        command("enable\n");
        start_counting_instructions();
    }
    void disable()
    {
        stop_counting_instructions();
        command("disable\n");
    }

private:
    // Under `valgrind --tool=callgrind --instr-atstart=no` only the server's
    // frame is counted: load-independent instruction and cache figures for
    // a shared machine. Nothing happens outside valgrind.
    static void start_counting_instructions()
    {
#if ZYN_BENCH_HAS_CALLGRIND
        CALLGRIND_START_INSTRUMENTATION;
#endif
    }
    static void stop_counting_instructions()
    {
#if ZYN_BENCH_HAS_CALLGRIND
        CALLGRIND_STOP_INSTRUMENTATION;
#endif
    }

    void command(const char* text)
    {
        if (m_control < 0 || m_ack < 0)
            return;
        if (::write(m_control, text, std::strlen(text)) < 0)
            return;
        char reply[8];
        (void)::read(m_ack, reply, sizeof reply);  // perf answers "ack" once the command took effect
    }

    int m_control = -1;
    int m_ack = -1;
};

constexpr int32_t kClients = 250;
constexpr int32_t kSlots = kClients + 1;  // and the host's own
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int32_t kJoinFrames = 1200;
constexpr int32_t kWarmFrames = 120;
constexpr uint32_t kServerIpv4 = 0x0A000001;
constexpr uint16_t kServerPort = 7240;
constexpr uint32_t kFirstClientIpv4 = 0x0A000010;
constexpr float kFieldHalfWidth = 120.0f;

constexpr const char* kScenes =
    "1\n"
    "scn_meadow Meadow 256 mesh_meadow bo_meadow 0 0 200 200 -1 0x0000000030000500000d2348000000000000000000000000\n"
    " 0\n 0\n outer_terrain_plain\n";

// Counts what the server's socket hands to the link, datagram by datagram,
// and folds the bytes into a digest (FNV-1a), so that two builds can be
// shown to send the same bytes. The send only copies the bytes aside; they
// are folded outside the timed frame (fold_sent_bytes), since a byte-serial
// digest costs about as much as a quarter of the server's own frame.
class CountingSocket final : public zyn::platform::DatagramSocket {
public:
    explicit CountingSocket(std::unique_ptr<zyn::platform::DatagramSocket> inner) : m_inner(std::move(inner)) {}
    zyn::platform::NetStatus send_to(const zyn::platform::NetAddress& to, const void* bytes,
                                     int32_t byte_count) override
    {
        if (recording) {
            sizes.push_back(byte_count);
            keep_aside({static_cast<const uint8_t*>(bytes), static_cast<size_t>(std::max(byte_count, 0))});
        }
        if (keeping_datagrams) {
            const auto* first = static_cast<const uint8_t*>(bytes);
            kept.push_back({to, std::vector<uint8_t>(first, first + std::max(byte_count, 0))});
        }
        return m_inner->send_to(to, bytes, byte_count);
    }
    zyn::platform::NetStatus send_parts_to(const zyn::platform::NetAddress& to, std::span<const uint8_t> head,
                                           std::span<const uint8_t> body) override
    {
        if (recording) {
            sizes.push_back(static_cast<int32_t>(head.size() + body.size()));
            keep_aside(head);
            keep_aside(body);
        }
        if (keeping_datagrams) {
            kept.push_back({to, std::vector<uint8_t>(head.begin(), head.end())});
            kept.back().bytes.insert(kept.back().bytes.end(), body.begin(), body.end());
        }
        return m_inner->send_parts_to(to, head, body);
    }
    void fold_sent_bytes()
    {
        constexpr uint32_t kDigestPrime = 16777619u;
        for (size_t i = 0; i < m_unfolded_count; ++i)
            digest = (digest ^ m_unfolded[i]) * kDigestPrime;
        m_unfolded_count = 0;
    }
    zyn::platform::ReceivedDatagram receive_from(void* buffer, int32_t capacity) override
    {
        return m_inner->receive_from(buffer, capacity);
    }
    zyn::platform::NetAddress local_address() const override { return m_inner->local_address(); }

    bool recording = false;
    std::vector<int32_t> sizes;
    // Whole datagrams with their destinations, for the anchor.
    struct Datagram {
        zyn::platform::NetAddress to;
        std::vector<uint8_t> bytes;
    };
    bool keeping_datagrams = false;
    std::vector<Datagram> kept;
    uint32_t digest = 2166136261u;  // FNV-1a's basis

private:
    // The bytes go after the ones kept so far, in room that only grows, so
    // that a frame's sends cost a copy each and nothing more.
    void keep_aside(std::span<const uint8_t> bytes)
    {
        if (m_unfolded.size() < m_unfolded_count + bytes.size())
            m_unfolded.resize(std::max(m_unfolded.size() * 2, m_unfolded_count + bytes.size()));
        if (!bytes.empty())
            std::memcpy(m_unfolded.data() + m_unfolded_count, bytes.data(), bytes.size());
        m_unfolded_count += bytes.size();
    }

    std::unique_ptr<zyn::platform::DatagramSocket> m_inner;
    std::vector<uint8_t> m_unfolded;  // the first m_unfolded_count bytes are the sent ones not yet folded
    size_t m_unfolded_count = 0;
};

SessionSettings settings_for(zyn::core::NetworkMode mode)
{
    SessionSettings settings;
    settings.mode = mode;
    settings.player_limit = kSlots;
    settings.threaded_send = false;
    zyn::wire::ModuleRecordCounts counts;
    counts.factions = 6;
    counts.troops = 40;
    counts.item_kinds = 300;
    counts.scene_prop_kinds = 200;
    counts.sounds = 90;
    counts.skins = 2;
    counts.party_templates = 10;
    settings.events.widths = zyn::wire::compute_event_bit_widths(counts, settings.player_limit, false);
    return settings;
}

JoinProfile profile_named(const std::string& name)
{
    JoinProfile profile;
    profile.name = name.c_str();
    profile.skin = 1;
    profile.banner = 7;
    profile.face_keys = {0x1111, 0x2222, 0x3333, 0x4444};
    return profile;
}

// The sites the mission is played on, read from a scenes.txt in a
// temporary folder for the benchmark's lifetime.
class BenchSites {
public:
    BenchSites()
    {
        m_folder = std::filesystem::temp_directory_path() / ("zyn_bench_sites_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_folder);
        const std::filesystem::path file = m_folder / "scenes.txt";
        if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fputs(kScenes, out);
            std::fclose(out);
        }
        zyn::core::TextFileReader reader;
        if (reader.open(zyn::core::EngineString(file.c_str())))
            zyn::scene::read_sites(reader);
    }
    ~BenchSites()
    {
        zyn::scene::clear_sites();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

constexpr uint32_t kServerRandomSeed = 4242;

struct ServerWithClients {
    BenchSites sites;
    zyn::platform::MemoryLink link{7};
    // The server's mission: one agent per player, walking in circles.
    zyn::mission::Mission mission;
    int32_t agent_count = 0;
    std::unique_ptr<NetworkSession> server;
    CountingSocket* server_socket = nullptr;
    std::vector<std::unique_ptr<NetworkSession>> clients;
    int32_t frame_number = 0;
    bool ready = false;

    ServerWithClients()
    {
        zyn::wire::drive_network_clock(1000.0);
        server = std::make_unique<NetworkSession>(settings_for(zyn::core::NetworkMode::hosted_server), &mission);
        auto socket = std::make_unique<CountingSocket>(link.open(zyn::platform::NetAddress{kServerIpv4, kServerPort}));
        server_socket = socket.get();
        MissionDescription mission;
        mission.site = 0;
        mission.seed = 12345;
        mission.mission_template = 3;
        mission.factions = {1, 2};
        mission.mission_text = "Battle on the meadow";
        // Seeded connection keys: the same datagrams on every run.
        server->peers().seed_random(kServerRandomSeed);
        if (!server->start_server(std::move(socket), profile_named("Host"), mission, SessionThreads::none))
            return;
        server->set_player_limits(kSlots, kSlots);
        for (int32_t i = 0; i < kClients; ++i) {
            clients.push_back(std::make_unique<NetworkSession>(settings_for(zyn::core::NetworkMode::client), nullptr));
            ClientConnect connect;
            connect.server = server->local_address();
            connect.profile = profile_named("Player" + std::to_string(i));
            connect.player_id = 0x1000000ull + static_cast<uint64_t>(i) * 977;
            const zyn::platform::NetAddress address{kFirstClientIpv4 + static_cast<uint32_t>(i), 0};
            clients.back()->peers().seed_random(kServerRandomSeed + 1 + static_cast<uint32_t>(i));
            if (!clients.back()->start_client(link.open(address), connect, SessionThreads::none))
                return;
        }
        for (int32_t frame = 0; frame < kJoinFrames && joined_count() < kClients; ++frame)
            run_frame();
        if (joined_count() < kClients)
            return;
        give_each_player_an_agent();
        for (int32_t frame = 0; frame < kWarmFrames; ++frame)
            run_frame();
        ready = true;
    }

    ~ServerWithClients()
    {
        for (auto& client : clients)
            client->stop(0.0);
        server->stop(0.0);
        zyn::wire::release_network_clock();
    }

    int32_t joined_count()
    {
        std::lock_guard<std::recursive_mutex> hold(server->lock());
        int32_t joined = 0;
        for (int32_t slot = 1; slot < server->peers().slot_count(); ++slot)
            joined += server->peers().peer_at(slot).joined ? 1 : 0;
        return joined;
    }

    void give_each_player_an_agent()
    {
        std::vector<int32_t> slots;
        {
            std::lock_guard<std::recursive_mutex> hold(server->lock());
            for (int32_t slot = 1; slot < server->peers().slot_count(); ++slot)
                if (server->peers().peer_at(slot).joined)
                    slots.push_back(slot);
        }
        agent_count = static_cast<int32_t>(slots.size());
        for (int32_t agent = 0; agent < agent_count; ++agent) {
            (void)mission.agent_pool.allocate_at(agent);
            zyn::mission::Agent& man = mission.get_agent(agent);
            man.reset();
            man.kind = zyn::mission::kAgentHuman;
            man.status = zyn::mission::kAgentAlive;
            server->set_player_agent(slots[static_cast<size_t>(agent)], agent);
        }
    }

    // Every agent takes a step on its circle, turns and looks; every tenth
    // frame each changes one whole-number field of its own (its team).
    void move_agents()
    {
        const float t = static_cast<float>(frame_number) * static_cast<float>(kFrameSeconds);
        for (int32_t id = 0; id < agent_count; ++id) {
            zyn::mission::Agent& agent = mission.get_agent(id);
            const size_t i = static_cast<size_t>(id);
            const float phase = t * 0.5f + static_cast<float>(i) * 0.37f;
            const float radius = 5.0f + static_cast<float>(i % 17);
            const float cx = static_cast<float>(i % 16) * 15.0f - kFieldHalfWidth;
            const float cy = static_cast<float>(i / 16) * 15.0f - kFieldHalfWidth;
            agent.position = zyn::core::Vec4{cx + radius * std::cos(phase), cy + radius * std::sin(phase), 0.0f, 0.0f};
            agent.facing = zyn::core::Vec4{-std::sin(phase), std::cos(phase), 0.0f, 0.0f};
            agent.team = (frame_number / 10 + id) % 4;
            server->set_replicated_vector(id, zyn::core::Vec3(std::fmod(agent.position.x + 1000.0f, 20.0f),
                                                              std::fmod(agent.position.y + 1000.0f, 20.0f), 0.0f));
            server->set_replicated_float(id, 6, std::remainder(phase, zyn::core::kTwoPi));
            server->set_replicated_float(id, 7, 0.1f * std::sin(phase * 3.0f));
        }
    }

    void run_clients()
    {
        for (auto& client : clients)
            client->run_frame();
    }

    void run_frame()
    {
        move_agents();
        server->run_frame();
        server_socket->fold_sent_bytes();
        run_clients();
        zyn::wire::advance_network_clock(kFrameSeconds);
        ++frame_number;
    }
};

// The server's frame on the widest lanes the ceiling allows (and this
// processor runs): the AVX2 run is what a processor without AVX-512 takes.
void BM_ServerFrame250Clients(benchmark::State& state, LaneCeiling ceiling)
{
    set_lane_ceiling(ceiling);
    ServerWithClients world;
    if (!world.ready) {
        state.SkipWithError("the clients did not all join");
        return;
    }
    const uint64_t bytes_before = world.server->bytes_sent();
    world.server_socket->sizes.clear();
    world.server_socket->recording = true;
    int64_t frames = 0;
    PerfControl perf;
    for (auto _ : state) {
        world.move_agents();
        perf.enable();
        const double start = thread_cpu_seconds();
        world.server->run_frame();
        state.SetIterationTime(thread_cpu_seconds() - start);
        perf.disable();
        world.server_socket->fold_sent_bytes();
        world.run_clients();
        zyn::wire::advance_network_clock(kFrameSeconds);
        ++world.frame_number;
        ++frames;
    }
    world.server_socket->recording = false;
    const double seconds = static_cast<double>(frames) * kFrameSeconds;
    const double bytes = static_cast<double>(world.server->bytes_sent() - bytes_before);
    state.counters["bytes_per_client_per_s"] = seconds > 0.0 ? bytes / kClients / seconds : 0.0;
    state.counters["datagrams_per_tick"] = frames > 0 ? static_cast<double>(world.server_socket->sizes.size()) /
                                                            static_cast<double>(frames)
                                                      : 0.0;
    // Printed whole: a counter would be shown rounded.
    std::printf("datagram digest %08x over %zu datagrams\n", world.server_socket->digest,
                world.server_socket->sizes.size());
    set_lane_ceiling(LaneCeiling::masked);
}
BENCHMARK_CAPTURE(BM_ServerFrame250Clients, widest, LaneCeiling::masked)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
BENCHMARK_CAPTURE(BM_ServerFrame250Clients, avx2, LaneCeiling::eight)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
BENCHMARK_CAPTURE(BM_ServerFrame250Clients, four_lanes, LaneCeiling::four)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

// The anchor: the datagrams a server frame sends (taken from runs of the
// frame above, each frame's in turn), built by the plainest code that
// gives the same bytes (each copied byte by byte into a packet buffer of
// its own) and sent to the same addresses through an in-memory link like
// the server's, one endpoint per client, which the link hands each
// datagram to as it does the server's. The clients' reading stays outside
// the timing.
void BM_AnchorPlainBuildAndLinkSendOfOneFramesDatagrams(benchmark::State& state)
{
    constexpr int32_t kSampleFrames = 60;
    std::vector<std::vector<CountingSocket::Datagram>> frames(kSampleFrames);
    {
        ServerWithClients world;
        if (!world.ready) {
            state.SkipWithError("the clients did not all join");
            return;
        }
        world.server_socket->keeping_datagrams = true;
        for (std::vector<CountingSocket::Datagram>& frame : frames) {
            world.server_socket->kept.clear();
            world.run_frame();
            frame = std::move(world.server_socket->kept);
        }
        world.server_socket->keeping_datagrams = false;
    }
    zyn::platform::MemoryLink link{7};
    std::unique_ptr<zyn::platform::DatagramSocket> sender = link.open({kServerIpv4, kServerPort});
    std::vector<std::unique_ptr<zyn::platform::DatagramSocket>> receivers;
    {
        std::vector<zyn::platform::NetAddress> addresses;
        for (const std::vector<CountingSocket::Datagram>& frame : frames)
            for (const CountingSocket::Datagram& datagram : frame)
                if (std::find(addresses.begin(), addresses.end(), datagram.to) == addresses.end())
                    addresses.push_back(datagram.to);
        for (const zyn::platform::NetAddress& address : addresses)
            receivers.push_back(link.open(address));
    }
    std::vector<uint8_t> sink(4096);
    size_t datagrams = 0;
    size_t frame_index = 0;
    for (auto _ : state) {
        const std::vector<CountingSocket::Datagram>& frame = frames[frame_index];
        frame_index = (frame_index + 1) % frames.size();
        const double start = thread_cpu_seconds();
        for (const CountingSocket::Datagram& datagram : frame) {
            std::vector<uint8_t> packet(datagram.bytes.size());
            for (size_t i = 0; i < packet.size(); ++i)
                packet[i] = datagram.bytes[i];
            benchmark::DoNotOptimize(packet.data());
            benchmark::DoNotOptimize(sender->send_to(datagram.to, packet.data(), static_cast<int32_t>(packet.size())));
        }
        state.SetIterationTime(thread_cpu_seconds() - start);
        datagrams += frame.size();
        // Emptied outside the timing, so no inbox fills.
        for (const std::unique_ptr<zyn::platform::DatagramSocket>& receiver : receivers)
            while (receiver && receiver->receive_from(sink.data(), static_cast<int32_t>(sink.size())).status ==
                                   zyn::platform::NetStatus::ok) {
            }
    }
    state.counters["datagrams_per_tick"] = state.iterations() > 0 ? static_cast<double>(datagrams) /
                                                                        static_cast<double>(state.iterations())
                                                                  : 0.0;
}
BENCHMARK(BM_AnchorPlainBuildAndLinkSendOfOneFramesDatagrams)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);

}  // namespace
