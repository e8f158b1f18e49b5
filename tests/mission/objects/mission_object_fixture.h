#pragma once
// A mission with a scene and module records for the tests of mission
// objects: scene prop kinds read from text (meshless, so that no resource is
// drawn), collision bodies the test owns and hands to kinds, a flat site in
// the site table, and the mission clock, which the tests move, put back.

#include <memory>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "mission/mission_fixture.h"
#include "resources/bodies/body.h"
#include "scene/scene.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/records/scene_prop_kind.h"
#include "script/script_fixture.h"

namespace zyn::mission {

class PlacedObjectTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
    }
    void TearDown() override
    {
        script::clear_scene_prop_kinds();
        scene::clear_sites();
        mission_entity_owners().clear();
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        MissionTest::TearDown();
    }

    // scene_props.txt's body after its header: "<count> <records>".
    void load_props(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        script::read_scene_prop_kinds(reader);
    }
    // scenes.txt's body: one site of that flags, mesh, body and area.
    void load_site(int32_t flags, const std::string& mesh, const std::string& body, float min_x, float min_y,
                   float max_x, float max_y)
    {
        core::TextFileReader reader;
        open_text(reader, "1\nscn_test Test " + std::to_string(flags) + " " + mesh + " " + body + " " +
                              std::to_string(min_x) + " " + std::to_string(min_y) + " " + std::to_string(max_x) + " " +
                              std::to_string(max_y) + " -0.5 0x0 \n 0 \n 0 \n 0\n");
        scene::read_sites(reader);
        Mission& m = the_mission();
        m.site = 0;
        m.outer_bounds = {min_x, min_y, max_x, max_y};
        m.inner_bounds = m.outer_bounds;
    }
    // A square face of that half size at height z, in the x/y plane, owned by the test.
    resources::BodyResource& make_square_body(float half, float z)
    {
        auto resource = std::make_unique<resources::BodyResource>();
        const core::Vec4 corners[] = {{-half, -half, z, 0},
                                      {half, -half, z, 0},
                                      {half, half, z, 0},
                                      {-half, half, z, 0}};
        resource->body = std::make_unique<resources::FaceBody>(corners, 4);
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }
    static void give_scene() { the_mission().scene = std::make_unique<scene::Scene>(); }
    static void advance_seconds(float seconds) { core::advance_clock(core::kMissionClock, seconds); }
    static core::Position frame_at(float x, float y, float z)
    {
        core::Position frame;
        frame.set_identity();
        frame.origin = core::Vec4{x, y, z, 0.0f};
        return frame;
    }
    static int64_t register_operand(int32_t index) { return script::make_operand(script::kTagRegister, index); }

    std::vector<std::unique_ptr<resources::BodyResource>> m_bodies;

private:
    uint64_t m_saved_clock = 0;
};

}  // namespace zyn::mission
