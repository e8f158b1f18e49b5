#pragma once
// Map events on the test world map (world_map_fixture.h) in a running Game
// whose module holds the scripts and simple triggers a test loads (none
// until then; both emptied afterwards), the ship reports of the run put back
// afterwards, and the campaign clock moved by hand.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "campaign/map_events/map_event.h"
#include "campaign/world_map/world_map_fixture.h"
#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/opcodes.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

using test_support::TestStatement;

// A module script: its name and its block.
struct ModuleScript {
    std::string name;
    std::vector<TestStatement> block;
};

// A hook that counts its runs in register 0 and answers 1 on run `round`.
inline ModuleScript simulation_ending_on_round(int64_t round)
{
    return {"game_event_simulate_battle",
            {{script::kTestAdd, {test_support::reg(0), 1}},
             {script::kTestEquals, {test_support::reg(0), round}},
             {script::kTestSetResult, {1}}}};
}

// A hook that traces its two parameters.
inline ModuleScript tracing_hook(const std::string& name)
{
    return {name,
            {{script::kOpStoreParameter, {test_support::local(0), 1}},
             {script::kTestTrace, {test_support::local(0)}},
             {script::kOpStoreParameter, {test_support::local(0), 2}},
             {script::kTestTrace, {test_support::local(0)}}}};
}

class MapEventTest : public WorldMapTest {
protected:
    void SetUp() override
    {
        WorldMapTest::SetUp();
        m_saved_reports = ship_placement_reports();
        ship_placement_reports() = ShipPlacementReports();
        load_scripts("0\n");
        load_simple_triggers({});
        load_fixture_map();
    }
    void TearDown() override
    {
        load_simple_triggers({});
        load_scripts("0\n");
        ship_placement_reports() = m_saved_reports;
        WorldMapTest::TearDown();
    }

    // The module's scripts.txt holds exactly these, in this order.
    void load_module_scripts(const std::vector<ModuleScript>& scripts)
    {
        std::string body = std::to_string(scripts.size()) + "\n";
        for (const ModuleScript& script : scripts)
            body += script.name + " 0\n" + script::block_text(script.block);
        load_scripts(body);
    }
    // The campaign's simple triggers: (interval or code, block) each.
    void load_simple_triggers(const std::vector<std::pair<float, std::vector<TestStatement>>>& triggers)
    {
        std::string text = std::to_string(triggers.size()) + "\n";
        for (const auto& [interval, block] : triggers)
            text += std::to_string(interval) + "\n" + script::block_text(block);
        core::TextFileReader reader;
        open_text(reader, text);
        script::campaign_simple_triggers().read(reader, "Game");
    }
    // A battle between the two parties at the point, placed on the map.
    static MapEvent& make_battle(int32_t first, int32_t second, float x = 3.5f, float y = 3.5f)
    {
        const int32_t id = campaign().create_battle_event(core::Vec2(x, y), first, second);
        EXPECT_GE(id, 0);
        return campaign().map_events.get(id);
    }
    // An entity of the map scene for the event, fully seen.
    static scene::Entity& give_entity(MapEvent& event)
    {
        event.entity = map_scene()->add_entity();
        event.visibility = 1.0f;
        return *event.entity;
    }
    static void advance_campaign_hours(float hours)
    {
        core::clock_ticks[core::kCampaignClock] += static_cast<uint64_t>(core::clock_units_to_ticks(hours));
    }
    // Steps every live event once per frame of `frame_hours` until `hours` have passed.
    static void step_events_for(float hours, float frame_hours = 0.02f)
    {
        for (float passed = 0.0f; passed < hours; passed += frame_hours) {
            advance_campaign_hours(frame_hours);
            core::BlockPool<MapEvent>& events = campaign().map_events;
            for (int32_t id = events.first_live_index(); id < events.count_in_use(); events.next_live_index(id))
                events.get(id).step();
        }
    }
    // How many rounds the counting hook has run.
    static int64_t rounds_run() { return core::script_registers().registers[0]; }

private:
    ShipPlacementReports m_saved_reports;
};

}  // namespace zyn::campaign
