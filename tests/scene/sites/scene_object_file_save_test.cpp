// Saving a scene-object file replaces the user's file whole or not at all:
// a folder that cannot take the new file leaves the old one as it was, and
// the failure is reported with the file's name.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/log/log.h"
#include "scene/sites/scene_object_file.h"
#include "support/failing_writes.h"
#include "support/file_text.h"
#include "support/log_capture.h"
#include "support/temp_home.h"

namespace zyn::scene {

namespace {

// Many placed props: a file far larger than the test's size limit.
SceneObjectFile many_objects(int32_t count)
{
    // The names and x positions differ from record to record, and the frame is made an identity
    // before its origin is set.
    SceneObjectFile file;
    for (int32_t i = 0; i < count; ++i) {
        SceneObjectRecord record;
        record.kind = kSceneObjectProp;
        record.kind_id = i;
        record.name = core::EngineString::format("spr_barrel_%d", i);
        record.frame.set_identity();
        record.frame.origin = {static_cast<float>(i), 2.0f, 3.0f, 0.0f};
        file.objects.push_back(record);
    }
    return file;
}

class SceneObjectFileSaveTest : public ::testing::Test {
protected:
    // The log capture is built from the home's path, so the home must be declared, and thus
    // constructed, before it. The folder is made here because the tests list it and save into it.
    SceneObjectFileSaveTest() : m_log(m_home.path()) { std::filesystem::create_directories(folder()); }

    [[nodiscard]] std::string folder() const { return m_home.path() + "/SceneObj"; }
    [[nodiscard]] std::string path() const { return folder() + "/scn_farm.sco"; }

    test_support::TempHome m_home;
    test_support::LogCapture m_log;
};

TEST_F(SceneObjectFileSaveTest, ASaveReplacesTheOldFileWhole)
{
    // The old text is much longer than three records, so a save that wrote over it without cutting
    // it off would leave x's at the end.
    const std::string old_text(5000, 'x');
    (void)m_home.write_file("SceneObj/scn_farm.sco", old_text);
    ASSERT_TRUE(core::open_log());
    const SceneObjectFile file = many_objects(3);
    ASSERT_TRUE(save_scene_object_file(core::EngineString(path().c_str()), file));

    std::vector<uint8_t> expected;
    // The in-memory writer gives the bytes that the file on disk must hold.
    write_scene_object_file(file, expected);
    EXPECT_EQ(test_support::read_file_text(path()), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(test_support::folder_listing(folder()), "scn_farm.sco");
}

TEST_F(SceneObjectFileSaveTest, AFolderThatCannotTakeTheFileKeepsTheOldOneAndSaysWhich)
{
    const std::string old_text = "the user's own scene objects";
    for (const test_support::WriteObstacleCase& c : test_support::kWriteObstacles) {
        (void)m_home.write_file("SceneObj/scn_farm.sco", old_text);
        // The log is removed for each obstacle; otherwise a warning left by the case before could
        // satisfy the search below.
        std::filesystem::remove(m_log.path());
        // The save runs in a child process, so the obstacle to writing does not reach the test's
        // own process. The child's exit code carries the result: 0 means that the save reported
        // failure, which is what is wanted here.
        const test_support::ChildResult child = test_support::run_where_writes_fail(c.obstacle, folder(), [&] {
            (void)core::open_log();
            const bool saved = save_scene_object_file(core::EngineString(path().c_str()), many_objects(400));
            // The log is closed before the child ends, so the parent reads the warning from a
            // finished file.
            core::close_log();
            return saved ? 1 : 0;
        });
        ASSERT_TRUE(child.exited) << test_support::obstacle_name(c.obstacle) << ": " << child.error_output;
        EXPECT_EQ(child.exit_code, 0) << test_support::obstacle_name(c.obstacle) << ": the save reported success";
        EXPECT_EQ(test_support::read_file_text(path()), old_text) << test_support::obstacle_name(c.obstacle);
        EXPECT_EQ(test_support::folder_listing(folder()), "scn_farm.sco")
            << test_support::obstacle_name(c.obstacle) << ": a temporary file stayed";
        // The warning must give the path, the obstacle's own reason and the fact that the old file
        // was kept.
        EXPECT_NE(test_support::read_file_text(m_log.path())
                      .find("WARNING: Could not save " + path() + ": " + c.reason + "; the old file was kept"),
                  std::string::npos)
            << test_support::obstacle_name(c.obstacle) << ":\n"
            << test_support::read_file_text(m_log.path());
    }
}

}  // namespace

}  // namespace zyn::scene
