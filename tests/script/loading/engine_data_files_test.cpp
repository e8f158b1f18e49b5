// The engine's Data files of the loading stage: the module's own copy is
// read in place of the game's, the game's when the module has none, and a
// file that is in neither place ends the program naming it.

#include <filesystem>

#include <gtest/gtest.h>

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/flora_kind.h"

namespace zyn::script {

namespace {

class EngineDataFilesTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        // The home is the game folder; TempHome puts the working folder back.
        std::filesystem::current_path(m_home.path());
        m_home.write_file("Data/flora_kinds.txt", "1\ngame_bush 0 1 game_bush_a 0\n");
        m_home.write_file("Modules/Mod/Data/flora_kinds.txt",
                          "2\nmod_bush 0 1 mod_bush_a 0\nmod_fern 0 1 mod_fern_a 0\n");
    }
    const core::EngineString m_module_path{"Modules\\Mod\\"};
};

TEST_F(EngineDataFilesTest, TheModulesOwnCopyComesFirstThenTheGames)
{
    EXPECT_EQ(load_flora_kinds_file(m_module_path), 2);
    EXPECT_EQ(flora_kinds().front().id, "mod_bush");

    std::filesystem::remove(m_home.path() + "/Modules/Mod/Data/flora_kinds.txt");
    EXPECT_EQ(load_flora_kinds_file(m_module_path), 1);
    EXPECT_EQ(flora_kinds().front().id, "game_bush");

    std::filesystem::remove(m_home.path() + "/Data/flora_kinds.txt");
    EXPECT_EXIT(load_flora_kinds_file(m_module_path), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Unable to open file Data.flora_kinds.txt");
}

}  // namespace

}  // namespace zyn::script
