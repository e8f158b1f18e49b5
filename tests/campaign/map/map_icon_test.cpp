// Map icons as map_icons.txt gives them: every field of a record, its
// simple triggers named after the icon and timed on the mission clock, the
// whole table replaced by a second read, and a record whose numbers cannot
// be used refusing the file by name.

#include "campaign/map/map_icon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_host.h"
#include "support/source_dir.h"

namespace zyn::campaign {
namespace {

core::EngineString fixture_folder()
{
    return core::EngineString((test_support::source_dir() + "/tests/campaign/map/data/").c_str());
}

class MapIconTest : public CampaignRecordTest {
protected:
    void TearDown() override
    {
        clear_map_icons();
        CampaignRecordTest::TearDown();
    }
    int32_t read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_record_file(reader, text);
        return read_map_icons(reader);
    }
};

TEST_F(MapIconTest, TheFixtureFileReadsBothIconsWithTheirTriggers)
{
    ASSERT_EQ(load_map_icons_file(fixture_folder()), 2);
    ASSERT_EQ(map_icon_count(), 2);
    EXPECT_EQ(script::script_record_counts().map_icons, 2) << "the id checks know the count";

    const MapIcon& player = *find_map_icon(0);
    EXPECT_EQ(player.name, "icon_player");
    EXPECT_EQ(player.mesh_name, "player_mesh");
    EXPECT_FLOAT_EQ(player.scale, 0.2f);
    EXPECT_EQ(player.triggers.count(), 0);

    MapIcon& town = *find_map_icon(1);
    EXPECT_EQ(town.name, "icon_town");
    EXPECT_EQ(town.flags, kMapIconWithoutShadow);
    EXPECT_EQ(town.mesh_name, "town_mesh");
    EXPECT_FLOAT_EQ(town.scale, 0.35f);
    EXPECT_EQ(town.value, 7);
    EXPECT_FLOAT_EQ(town.offset.x, 0.1f);
    EXPECT_FLOAT_EQ(town.offset.y, -0.2f);
    EXPECT_FLOAT_EQ(town.offset.z, 0.5f);
    ASSERT_EQ(town.triggers.count(), 2);
    EXPECT_EQ(town.triggers.get_clock(), core::kMissionClock);
    struct Case {
        float interval;
        size_t statements;
    };
    const Case cases[] = {{-70.0f, 1}, {0.5f, 2}};
    for (int32_t i = 0; i < 2; ++i) {
        script::SimpleTrigger& trigger = town.triggers.get(i);
        EXPECT_FLOAT_EQ(trigger.interval, cases[i].interval) << i;
        EXPECT_EQ(trigger.block.statements.size(), cases[i].statements) << i;
        EXPECT_EQ(trigger.block.name, "Map Icon [1] icon_town") << i;
        EXPECT_EQ(trigger.timer.clock, core::kMissionClock) << i;
    }
    EXPECT_TRUE(town.triggers.has_trigger(kMapIconMeshTrigger));
    EXPECT_EQ(find_map_icon(2), nullptr);
    EXPECT_EQ(find_map_icon(-1), nullptr);
}

TEST_F(MapIconTest, ReadingAgainReplacesTheWholeTable)
{
    ASSERT_EQ(load_map_icons_file(fixture_folder()), 2);
    ASSERT_EQ(read_text("map_icons_file version 1\n1\nicon_ship 0 ship_mesh 1.0 0 0 0 0 0\n"), 1);
    ASSERT_EQ(map_icon_count(), 1);
    EXPECT_EQ(find_map_icon(0)->name, "icon_ship");
    EXPECT_EQ(find_map_icon(1), nullptr);
    EXPECT_EQ(script::script_record_counts().map_icons, 1);
}

TEST_F(MapIconTest, ARecordWhoseNumbersCannotBeUsedRefusesTheFileByName)
{
    struct Case {
        const char* record;
        const char* problem;
    };
    const Case cases[] = {
        {"icon_bad 0 bad_mesh nan 0 0 0 0 0", "scale nan is not a number"},
        {"icon_bad 0 bad_mesh 1.0 0 0 inf 0 0", "offset (0, inf, 0) is not a number"},
    };
    int32_t file = 0;  // the fixture names each text it opens module_<n>.txt
    for (const Case& c : cases) {
        ASSERT_EQ(load_map_icons_file(fixture_folder()), 2);
        clear_log();
        const std::string good = "icon_good 0 good_mesh 1.0 0 0 0 0 0\n";
        const std::string after = "icon_after 0 after_mesh 1.0 0 0 0 0 0\n";
        EXPECT_EQ(read_text("map_icons_file version 1\n3\n" + good + c.record + "\n" + after), -1) << c.record;
        EXPECT_EQ(map_icon_count(), 0) << c.record;
        EXPECT_EQ(script::script_record_counts().map_icons, 0) << c.record;
        const std::string warning = "WARNING: module_" + std::to_string(++file) +
                                    ".txt, map icon 1 'icon_bad': " + c.problem + "; the file is refused";
        EXPECT_EQ(log_lines(), std::vector<std::string>{warning}) << c.record;
    }
}

TEST_F(MapIconTest, AModuleWithoutTheFileHasNoMapIcons)
{
    ASSERT_EQ(load_map_icons_file(fixture_folder()), 2);
    const core::EngineString folder((m_home.path() + "/").c_str());
    EXPECT_EQ(load_map_icons_file(folder), -1);
    EXPECT_EQ(map_icon_count(), 0);
    EXPECT_EQ(script::script_record_counts().map_icons, 0);
    EXPECT_TRUE(logged(std::string(folder.c_str()) + "map_icons.txt is missing: the module has no map icons."));
}

}  // namespace
}  // namespace zyn::campaign
