/*
 * Reads scene prop records from text held in the tests, then checks the table they fill, the
 * lookup by id and what happens when the text ends too early. The fixture opens a string in a text
 * reader and hands it to the record reader, and the accessors then see the result. Cut-off input
 * ends the process instead of returning an error, so those cases run as death tests.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/files/text_file_reader.h"
#include "core/tasks/game_clock.h"
#include "script/record_fixture.h"
#include "script/records/scene_prop_kind.h"

namespace zyn::script {

namespace {

class ScenePropKindTest : public RecordTest {
protected:
    void read_text(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_scene_prop_kinds(reader);
    }
};

// The records keep the names they read; the resources library looks them up
// (tests/resources/files/record_lookups_test.cpp).
TEST_F(ScenePropKindTest, ReadsPropsKeepingTheNamesOfTheirMeshAndBody)
{
    // Each record gives id, flags, hit points, mesh, body and trigger count, and each trigger its
    // interval and statement count: "-76 0" is one trigger without statements.
    read_text("4\n"
              "spr_empty 0 0 none none 0\n"
              "spr_crate 4096 300 crate bo_crate 1 -76 0\n"
              "spr_ghost 0 0 x bo_barrel 0\n"
              "spr_lost 0 0 none bo_lost 2 -42 0 0.5 0\n");
    ASSERT_EQ(scene_prop_kind_count(), 4);

    const ScenePropKind& empty = get_scene_prop_kind(0);
    EXPECT_EQ(empty.hit_points, 100) << "0 in the file means 100";
    EXPECT_EQ(empty.mesh_name, "none");

    const ScenePropKind& crate = get_scene_prop_kind(1);
    EXPECT_EQ(crate.flags, 4096u);
    EXPECT_EQ(crate.hit_points, 300);
    EXPECT_EQ(crate.mesh_name, "crate");
    EXPECT_EQ(crate.body_name, "bo_crate");
    EXPECT_EQ(crate.mesh, nullptr) << "nothing is looked up while reading";
    EXPECT_EQ(crate.body, nullptr);
    // The centre at the origin and the radius of 0.1 are what a record has while it has no mesh or
    // body.
    EXPECT_EQ(crate.centre, core::Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(crate.radius, 0.1f);
    ASSERT_EQ(crate.triggers.count(), 1);
    EXPECT_EQ(crate.triggers.get_clock(), core::kMissionClock);

    EXPECT_EQ(get_scene_prop_kind(2).mesh_name, "x");
    ScenePropKind& lost = get_scene_prop_kind(3);
    EXPECT_EQ(lost.body_name, "bo_lost");
    ASSERT_EQ(lost.triggers.count(), 2);
    EXPECT_EQ(lost.triggers.get(1).block.name, "Scene Prop [3] spr_lost Trigger [1]");

    EXPECT_EQ(find_scene_prop_kind_by_id("spr_ghost"), 2);
    EXPECT_EQ(find_scene_prop_kind_by_id("spr_nothing"), -1);
}

TEST_F(ScenePropKindTest, ATruncatedFileEndsInTheReadersError)
{
    // In this style the child process runs the test binary anew, which avoids forking a process
    // that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first text stops inside its second record, the second promises three triggers but has
    // one, and the third claims far more records than it holds.
    for (const char* text : {"2\nspr_a 0 0 none none 0\nspr_b 0", "1\nspr_a 0 0 none none 3 -76 0\n",
                             "999999999\nspr_a 0 0 none none 0\n"}) {
        core::TextFileReader reader;
        open_text(reader, text);
        EXPECT_EXIT(read_scene_prop_kinds(reader), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                    "Unexpected End of File while reading file")
            << text;
    }
}

}  // namespace

}  // namespace zyn::script
