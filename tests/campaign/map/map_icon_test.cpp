// Map icons as map_icons.txt gives them: every field of a record, its
// simple triggers named after the icon and timed on the mission clock, the
// whole table replaced by a second read, a record whose numbers cannot be
// used refusing the file by name, a missing file ending the program, and
// the Sample's icons showing meshes of the Sample's resource files.

#include "campaign/map/map_icon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_host.h"
#include "support/file_text.h"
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

// Module loading cannot go on without the icons its parties show: a
// missing file ends the program with its path.
TEST_F(MapIconTest, AMissingFileIsFatalWithItsPath)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A folder of its own: the threadsafe style runs the test again in a
    // child, whose home is another.
    EXPECT_EXIT(load_map_icons_file(core::EngineString("/nowhere/Modules/NoIcons/")),
                ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "ERROR: Unable to open file /nowhere/Modules/NoIcons/map_icons\\.txt\n");
}

// The Sample's parties show icons 0 to 3 (their flag bits 0-7): each names a
// mesh that the Sample's resource files hold, so no party falls back to the
// default mesh.
TEST_F(MapIconTest, TheSamplesIconsShowMeshesOfItsResourceFiles)
{
    const std::string sample = test_support::source_dir() + "/game/Modules/Sample/";
    ASSERT_EQ(load_map_icons_file(core::EngineString(sample.c_str())), 4);
    const char* names[] = {"icon_party", "icon_player", "icon_town", "icon_bandits"};
    for (int32_t id = 0; id < 4; ++id)
        EXPECT_EQ(find_map_icon(id)->name, names[id]) << id;

    resources::ResourceManager resources;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(sample + "Resource"))
        files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::optional<std::string> bytes = test_support::read_file_bytes(file.string());
        ASSERT_TRUE(bytes.has_value()) << file;
        core::EngineString error;
        ASSERT_TRUE(resources.read_resource_file(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(),
                                                 core::EngineString(file.c_str()), error))
            << error.c_str();
    }
    for (int32_t id = 0; id < map_icon_count(); ++id)
        EXPECT_NE(resources.find_mesh(find_map_icon(id)->mesh_name), nullptr) << find_map_icon(id)->mesh_name.c_str();
}

}  // namespace
}  // namespace zyn::campaign
