#pragma once
// A mission with a scene and module records for the tests of mission
// objects: scene prop kinds read from text (meshless, so that no resource is
// drawn), collision bodies the test owns and hands to kinds, a flat site in
// the site table, and the mission clock, which the tests move, put back.

#include <memory>
#include <string>
#include <vector>

#include "core/game_clock.h"
#include "core/text_file_reader.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "mission_fixture.h"
#include "resources/body.h"
#include "scene/scene.h"
#include "scene/site.h"
#include "scene/site_table.h"
#include "script/scene_prop_kind.h"
#include "script/script_fixture.h"

namespace zyn::mission {

class PlacedObjectTest : public MissionTest {
protected:
    void SetUp() override
    {
        MissionTest::SetUp();
        m_saved_clock = clock_ticks[kMissionClock];
    }
    void TearDown() override
    {
        clear_scene_prop_kinds();
        clear_sites();
        mission_entity_owners().clear();
        clock_ticks[kMissionClock] = m_saved_clock;
        MissionTest::TearDown();
    }

    // scene_props.txt's body after its header: "<count> <records>".
    void load_props(const std::string& text)
    {
        TextFileReader reader;
        open_text(reader, text);
        read_scene_prop_kinds(reader);
    }
    // scenes.txt's body: one site of that flags, mesh, body and area.
    void load_site(int32_t flags, const std::string& mesh, const std::string& body, float min_x, float min_y,
                   float max_x, float max_y)
    {
        TextFileReader reader;
        open_text(reader, "1\nscn_test Test " + std::to_string(flags) + " " + mesh + " " + body + " " +
                              std::to_string(min_x) + " " + std::to_string(min_y) + " " + std::to_string(max_x) +
                              " " + std::to_string(max_y) + " -0.5 0x0 \n 0 \n 0 \n 0\n");
        read_sites(reader);
        Mission& m = the_mission();
        m.site = 0;
        m.outer_bounds = {min_x, min_y, max_x, max_y};
        m.inner_bounds = m.outer_bounds;
    }
    // A square face of that half size at height z, in the x/y plane, owned by the test.
    BodyResource& make_square_body(float half, float z)
    {
        auto resource = std::make_unique<BodyResource>();
        const Vec4 corners[] = {{-half, -half, z, 0}, {half, -half, z, 0}, {half, half, z, 0}, {-half, half, z, 0}};
        resource->body = std::make_unique<FaceBody>(corners, 4);
        m_bodies.push_back(std::move(resource));
        return *m_bodies.back();
    }
    static void give_scene() { the_mission().scene = std::make_unique<Scene>(); }
    static void advance_seconds(float seconds) { advance_clock(kMissionClock, seconds); }
    static Position frame_at(float x, float y, float z)
    {
        Position frame;
        frame.set_identity();
        frame.origin = Vec4{x, y, z, 0.0f};
        return frame;
    }
    static int64_t register_operand(int32_t index) { return make_operand(kTagRegister, index); }

    std::vector<std::unique_ptr<BodyResource>> m_bodies;

private:
    uint64_t m_saved_clock = 0;
};

}  // namespace zyn::mission
