// One campaign hour of the world map's parties on the large generated map
// (65,536 faces, the map scene built): every live party's `Party::map_step`
// in pool order at each step of the campaign clock, which runs the AI
// decisions (spotting, scores), the behaviours' movement orders, path
// planning and movement, arrivals and tracks. A step is a frame of 1/60 s
// at [Campaign] fTimeMultiplier (0.25: 240 steps an hour), or at the rest
// speed of 10 (24 steps an hour); the clock moves by the step's ticks
// before the parties step, as the campaign step moves it.
//
// The parties are made in code: a main party travelling across the map,
// then lords of two kingdoms at war (a hero and a few dozen footmen and
// riders, patrolling around their start or travelling to a far point) and
// bandits hostile to everyone (patrolling, aggressive, with banditry),
// spread over the land at random from a fixed seed; the engine's random
// sequence is seeded the same for every run. Each iteration builds a new
// Game, lets the parties run one untimed hour so that paths and decisions
// are under way, then times the next hour; 100, 1,000 and 3,000 parties.
//
// The outside anchor is the spotting cost done plainly: the all-pairs 3-D
// distance loop over the same parties' positions (each party against every
// other, counted within the daylight spotting range), as many scans as a
// campaign hour's AI decisions run (a decision every 0.25 + r x 0.15 hours,
// 1 / 0.325 a party an hour on average).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/world_map.h"
#include "config/campaign_settings.h"
#include "core/files/text_file_reader.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "core/random/crt_random.h"
#include "core/tasks/game_clock.h"
#include "generated_file.h"
#include "large_world_map.h"
#include "resources/bodies/body.h"
#include "resources/bodies/manifold.h"
#include "script/records/troop.h"

namespace {

namespace campaign = zyn::campaign;
namespace core = zyn::core;

// Troops of the benchmark's module table.
enum BenchTroop : int32_t { kPlayerTroop, kLordTroop, kFootmanTroop, kRiderTroop, kBanditTroop, kBenchTroopCount };

// Factions: the player's, two kingdoms at war, bandits against all.
enum BenchFaction : int32_t { kPlayerFaction, kNorthFaction, kSouthFaction, kBanditFaction, kBenchFactionCount };

// Behaviour codes the parties are given as standing orders.
constexpr int32_t kBehaviourPatrolPoint = 2;
constexpr int32_t kBehaviourTravelToPoint = 6;
constexpr uint32_t kPersonalityBanditry = 0x100;
constexpr int32_t kTroopFileVersion = 2;

constexpr uint32_t kRandSeed = 78;
constexpr uint32_t kPlacementSeed = 1178;
constexpr uint64_t kCampaignStartTicks = 600000;  // 06:00 of day 1
constexpr float kFrameSeconds = 1.0f / 60.0f;
constexpr float kMeanDecisionHours = 0.25f + 0.15f * 0.5f;
constexpr float kTravelDistance = 60.0f;  // map units to a travelling party's goal, at most

// A version-2 troop record with no items, a plain face and level 1.
std::string troop_record(const char* id, uint64_t flags)
{
    std::string text = std::string(id) + " " + id + " " + id + " 0 " + std::to_string(flags) + " 0 0 0 0 0\n";
    for (int32_t slot = 0; slot < zyn::script::kTroopFileInventorySlots; ++slot)
        text += "-1 0 ";
    text += "\n5 5 5 5 1\n0 0 0 0 0 0 0 0 0 0 0 0 0\n0 0 0 0 0 0 0 0\n";
    return text;
}

void load_bench_troops()
{
    std::string text = std::to_string(kBenchTroopCount) + "\n";
    text += troop_record("trp_player", zyn::script::kTroopFlagHero);
    text += troop_record("trp_lord", zyn::script::kTroopFlagHero);
    text += troop_record("trp_footman", 0);
    text += troop_record("trp_rider", zyn::script::kTroopFlagMounted);
    text += troop_record("trp_bandit", 0);
    const GeneratedFile file("troops.txt", text);
    core::TextFileReader reader;
    if (reader.open(core::EngineString(file.path().c_str())))
        zyn::script::read_troops(reader, kTroopFileVersion);
    if (zyn::script::troop_count() != kBenchTroopCount || !zyn::script::get_troop(kLordTroop).is_hero() ||
        (zyn::script::get_troop(kRiderTroop).flags & zyn::script::kTroopFlagMounted) == 0) {
        std::fprintf(stderr, "the benchmark's troops were not read\n");
        std::exit(1);
    }
}

void set_relations(campaign::Game& game)
{
    game.factions.resize(kBenchFactionCount);
    const auto relate = [&game](int32_t a, int32_t b, float value) {
        game.factions[static_cast<size_t>(a)].relations[static_cast<size_t>(b)] = value;
        game.factions[static_cast<size_t>(b)].relations[static_cast<size_t>(a)] = value;
    };
    for (int32_t f = 0; f < kBenchFactionCount; ++f)
        relate(f, f, 1.0f);
    relate(kPlayerFaction, kNorthFaction, 0.2f);
    relate(kPlayerFaction, kSouthFaction, -0.3f);
    relate(kNorthFaction, kSouthFaction, -0.6f);
    for (const int32_t f : {kPlayerFaction, kNorthFaction, kSouthFaction})
        relate(f, kBanditFaction, -1.0f);
}

// The land faces of the large map, where parties are put.
const std::vector<int32_t>& land_faces()
{
    static const std::vector<int32_t> faces = [] {
        std::vector<int32_t> land;
        const zyn::resources::Manifold& mesh = large_world_map();
        for (int32_t f = 0; f < mesh.face_count(); ++f) {
            const int32_t kind = mesh.faces[static_cast<size_t>(f)].kind;
            if (campaign::is_land_terrain(kind) && kind != campaign::kTerrainBridge)
                land.push_back(f);
        }
        return land;
    }();
    return faces;
}

class Placement {
public:
    // A point inside a random land face.
    core::Vec2 land_point()
    {
        const std::vector<int32_t>& land = land_faces();
        const zyn::resources::ManifoldFace& face =
            large_world_map().faces[static_cast<size_t>(land[m_random() % land.size()])];
        return {face.centre.x + 0.8f * (share() - 0.5f), face.centre.y + 0.8f * (share() - 0.5f)};
    }
    // A land point at most kTravelDistance from `from`, else anywhere on land.
    core::Vec2 land_point_near(const core::Vec2& from)
    {
        for (int32_t tries = 0; tries < 64; ++tries) {
            const core::Vec2 point = land_point();
            if (std::hypot(point.x - from.x, point.y - from.y) < kTravelDistance)
                return point;
        }
        return land_point();
    }
    int32_t below(int32_t n) { return static_cast<int32_t>(m_random() % static_cast<uint32_t>(n)); }
    float share() { return static_cast<float>(m_random() % 10000u) / 10000.0f; }

private:
    std::mt19937 m_random{kPlacementSeed};
};

// Puts a made party on the map at `point`: its face, height and terrain,
// then the map's own placing.
void place(campaign::Party& party, const core::Vec2& point)
{
    party.position = core::Vec3(point.x, point.y, 0.0f);
    if (const zyn::resources::FaceBody* face = campaign::find_map_face(point.x, point.y)) {
        party.current_face = face->owner;
        party.current_terrain = large_world_map().faces[static_cast<size_t>(face->owner)].kind;
        party.position.z = face->plane_height_at(point.x, point.y);
    }
    party.last_track_point = party.position;
    party.place_on_map();
}

int32_t make_party(campaign::Game& game, int32_t faction, const core::Vec2& point)
{
    const int32_t id = game.parties.create_party();
    campaign::Party& party = *game.get_party(id);
    party.reset();
    party.id = id;
    party.faction = faction;
    place(party, point);
    return id;
}

// A new Game behind the global pointer with the main party and `count` - 1
// other parties; the campaign clock at 06:00 of day 1.
void make_campaign(int32_t count)
{
    static const bool troops_loaded = (load_bench_troops(), true);
    (void)troops_loaded;
    core::clock_ticks[core::kCampaignClock] = kCampaignStartTicks;
    core::crt_srand(kRandSeed);
    campaign::set_game(std::make_unique<campaign::Game>());
    campaign::Game& game = *campaign::game();
    game.player_troop = kPlayerTroop;
    set_relations(game);
    Placement placement;

    const core::Vec2 home = placement.land_point();
    game.main_party = make_party(game, kPlayerFaction, home);
    campaign::Party& main = *game.get_party(game.main_party);
    main.add_members(kPlayerTroop, 1, 0, 0, true);
    main.add_members(kFootmanTroop, 20, 0, 0, true);
    main.add_members(kRiderTroop, 5, 0, 0, true);
    main.current_behaviour = kBehaviourTravelToPoint;
    main.current_target_point = placement.land_point_near(home);
    main.move_to_point(main.current_target_point);

    for (int32_t n = 1; n < count; ++n) {
        const bool bandits = placement.below(3) == 0;
        const int32_t faction = bandits ? kBanditFaction : (n % 2 == 0 ? kNorthFaction : kSouthFaction);
        const core::Vec2 start = placement.land_point();
        campaign::Party& party = *game.get_party(make_party(game, faction, start));
        party.set_courage(4 + placement.below(8));
        party.set_aggressiveness(bandits ? 8 + placement.below(8) : placement.below(10));
        if (bandits) {
            party.personality |= kPersonalityBanditry;
            party.bandit_attraction = 0.5f;
            party.add_members(kBanditTroop, 4 + placement.below(17), 0, 0, true);
            party.ai_behaviour = kBehaviourPatrolPoint;
            party.ai_target_point = start;
            continue;
        }
        party.add_members(kLordTroop, 1, 0, 0, true);
        party.add_members(kFootmanTroop, 5 + placement.below(30), 0, 0, true);
        party.add_members(kRiderTroop, placement.below(12), 0, 0, true);
        const bool travels = placement.below(2) == 0;
        party.ai_behaviour = travels ? kBehaviourTravelToPoint : kBehaviourPatrolPoint;
        party.ai_target_point = travels ? placement.land_point_near(start) : start;
    }
}

struct ClockStep {
    float hours = 0.0f;
    uint64_t ticks = 0;
};

ClockStep clock_step(float time_speed)
{
    const float hours = zyn::config::settings::campaign.fTimeMultiplier * kFrameSeconds * time_speed;
    return {hours, static_cast<uint64_t>(std::lround(hours * static_cast<float>(core::kClockTicksPerUnit)))};
}

// Steps until a campaign hour has passed; the steps run.
int32_t run_campaign_hour(const ClockStep& step)
{
    campaign::Game& game = *campaign::game();
    campaign::PartyTable& parties = game.parties;
    const uint64_t end = core::clock_ticks[core::kCampaignClock] + core::kClockTicksPerUnit;
    int32_t steps = 0;
    while (core::clock_ticks[core::kCampaignClock] < end) {
        core::clock_ticks[core::kCampaignClock] += step.ticks;
        game.step_hours = step.hours;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            parties.find_party(id)->map_step(step.hours);
        ++steps;
    }
    return steps;
}

std::vector<core::Vec3> party_positions()
{
    std::vector<core::Vec3> positions;
    const campaign::PartyTable& parties = campaign::game()->parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        positions.push_back(parties.find_party(id)->get_position());
    return positions;
}

void BM_CampaignHour(benchmark::State& state)
{
    (void)large_world_map();
    const auto count = static_cast<int32_t>(state.range(0));
    const ClockStep step = clock_step(static_cast<float>(state.range(1)));
    int64_t steps = 0;
    int64_t moved = 0;
    int64_t in_battle = 0;
    double travelled = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        make_campaign(count);
        (void)run_campaign_hour(step);
        const std::vector<core::Vec3> before = party_positions();
        state.ResumeTiming();

        steps += run_campaign_hour(step);

        state.PauseTiming();
        const std::vector<core::Vec3> after = party_positions();
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            const float distance = std::hypot(after[i].x - before[i].x, after[i].y - before[i].y);
            moved += distance > 0.0f ? 1 : 0;
            travelled += distance;
        }
        const campaign::PartyTable& parties = campaign::game()->parties;
        for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
            in_battle += parties.find_party(id)->is_in_battle() ? 1 : 0;
        state.ResumeTiming();
    }
    campaign::set_game(nullptr);
    const auto runs = static_cast<double>(state.iterations());
    const double party_hours = runs * count;
    state.SetItemsProcessed(static_cast<int64_t>(party_hours));
    state.counters["steps_per_hour"] = static_cast<double>(steps) / runs;
    state.counters["moved_share"] = static_cast<double>(moved) / party_hours;
    state.counters["units_per_party_hour"] = travelled / party_hours;
    state.counters["in_battle_share"] = static_cast<double>(in_battle) / party_hours;
}

// The anchor: the spotting range test of one campaign hour's decisions,
// as a plain loop over the same parties' positions.
void BM_AllPairsDistance(benchmark::State& state)
{
    (void)large_world_map();
    const auto count = static_cast<int32_t>(state.range(0));
    make_campaign(count);
    const std::vector<core::Vec3> positions = party_positions();
    campaign::set_game(nullptr);
    const auto scans = static_cast<int64_t>(std::lround(static_cast<float>(count) / kMeanDecisionHours));
    const size_t n = positions.size();
    // By day, for a party without the spotting skill.
    const float range = zyn::config::settings::campaign.fSpottingMultiplier;
    int64_t seen = 0;
    for (auto _ : state) {
        for (int64_t scan = 0; scan < scans; ++scan) {
            const core::Vec3& self = positions[static_cast<size_t>(scan) % n];
            for (size_t other = 0; other < n; ++other) {
                const float dx = positions[other].x - self.x;
                const float dy = positions[other].y - self.y;
                const float dz = positions[other].z - self.z;
                seen += std::sqrt(dx * dx + dy * dy + dz * dz) < range ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.SetItemsProcessed(state.iterations() * scans * static_cast<int64_t>(n));
    state.counters["scans_per_hour"] = static_cast<double>(scans);
    state.counters["seen_per_scan"] = static_cast<double>(seen) / static_cast<double>(state.iterations() * scans);
}

}  // namespace

BENCHMARK(BM_CampaignHour)
    ->ArgNames({"parties", "time_speed"})
    ->Args({100, 1})
    ->Args({100, 10})
    ->Args({1000, 1})
    ->Args({1000, 10})
    ->Args({3000, 1})
    ->Args({3000, 10})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllPairsDistance)->ArgName("parties")->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);
