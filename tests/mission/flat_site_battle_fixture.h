#pragma once
// A mission over a small flat site (scn_flat, 100 x 80 units) with two
// troops, the captain (a hero of 40 hit points) and the soldier, and the
// mission templates a test gives as text; the mission is cleared and the
// records emptied afterwards.

#include <string>

#include "core/text_file_reader.h"
#include "mission/mission.h"
#include "mission_fixture.h"
#include "scene/site_table.h"
#include "script/mission_template.h"
#include "script/troop.h"

namespace zyn::mission {

class FlatSiteBattleTest : public MissionTest {
protected:
    static constexpr int32_t kCaptain = 0;
    static constexpr int32_t kSoldier = 1;

    void load_flat_site_battle(const std::string& mission_templates)
    {
        TroopText captain;
        captain.id = "trp_captain";
        captain.flags = 0x10;
        TroopText soldier;
        soldier.id = "trp_soldier";
        load_troops(captain.text() + soldier.text(), 2);
        get_troop(kCaptain).hit_points = 40.0f;
        TextFileReader reader;
        open_text(reader, mission_templates);
        read_mission_templates(reader);
        TextFileReader sites;
        open_text(sites, "1\nscn_flat Flat 0 none none -40 -30 60 50 -10 0x0\n 0\n 0\n 0\n");
        read_sites(sites);
        m_campaign.troop = kCaptain;
        m_campaign.attached.clear();
    }
    void TearDown() override
    {
        the_mission().clear();
        clear_sites();
        clear_mission_templates();
        MissionTest::TearDown();
    }
};

}  // namespace zyn::mission
