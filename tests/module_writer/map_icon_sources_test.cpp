// The map icons the writer compiles, read back by the campaign's own reader
// of map_icons.txt: every field of each record in its place, the defaults of
// the fields a source leaves out, and the triggers' statements as the
// interpreter takes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/map/map_icon.h"
#include "core/tasks/game_clock.h"
#include "module_writer.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/operand.h"
#include "support/temp_home.h"

namespace zyn::module_writer {

namespace {

// Each test gets its own fixture object and so its own `m_home`, but the icons that
// `load_map_icons_file` reads go into state reached through free functions, which outlives the
// fixture.
class MapIconSourcesTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT has left the test early, so icons loaded by one test do not stay
    // behind for the next.
    void TearDown() override { campaign::clear_map_icons(); }

    // Compiles `source` as the module's map_icons.zmod into `m_home`; the
    // text written, empty (with a failure) when it did not compile.
    std::string compile(const std::string& source)
    {
        m_home.write_file("source/map_icons.zmod", source);
        std::vector<ModuleFile> files;
        std::string error;
        // EXPECT and not ASSERT: gtest's fatal assertions return void and cannot stand in a
        // function that returns a string. A failed compile therefore runs on to the lines below.
        EXPECT_TRUE(compile_module(m_home.path() + "/source", m_home.path(), files, error)) << error;
        EXPECT_TRUE(write_module_files(m_home.path(), files, error)) << error;
        // The size is tested first, so `files[0]` is not touched when the compile gave nothing.
        // The home holds a single source, so exactly one file is due; any other result gives the
        // empty text that the caller's ASSERT catches.
        return files.size() == 1 && files[0].name == "map_icons.txt" ? files[0].text : std::string();
    }

    // A member and not a local of `compile`, because the engine's loader reads the written file
    // after `compile` has returned.
    test_support::TempHome m_home;
};

TEST_F(MapIconSourcesTest, CompileToTheTextTheEngineReadsBackWithEveryField)
{
    // The order of the two icons matters: `icon_plain` is record 0 and `icon_town` record 1, and
    // the second trigger names both, one of them the very record it stands in. `icon_plain` gives
    // no fields at all, which leaves its defaults to be seen.
    const std::string text = compile("map_icon icon_plain plain_mesh\n"
                                     "end\n"
                                     "map_icon icon_town town_mesh\n"
                                     "    flags 0x1|0x80000000\n"
                                     "    scale 0.35\n"
                                     "    value -7\n"
                                     "    offset 0.1 -0.2 0.5\n"
                                     "    trigger -70\n"
                                     "        assign reg1 5\n"
                                     "    end\n"
                                     "    trigger 0.5\n"
                                     "        assign reg2 icon_plain\n"
                                     "        assign reg3 icon_town\n"
                                     "    end\n"
                                     "end\n");
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(campaign::load_map_icons_file(core::EngineString((m_home.path() + "/").c_str())), 2) << text;
    ASSERT_EQ(campaign::map_icon_count(), 2);

    // The ASSERTs on the count of 2 come before this, since the icons at 0 and 1 are dereferenced
    // with no null check.
    const campaign::MapIcon& plain = *campaign::find_map_icon(0);
    EXPECT_EQ(plain.name, "icon_plain");
    EXPECT_EQ(plain.flags, 0);
    EXPECT_EQ(plain.mesh_name, "plain_mesh");
    EXPECT_EQ(plain.scale, 1.0f);
    EXPECT_EQ(plain.value, 0);
    EXPECT_EQ(plain.offset.x, 0.0f);
    EXPECT_EQ(plain.offset.y, 0.0f);
    EXPECT_EQ(plain.offset.z, 0.0f);
    EXPECT_EQ(plain.triggers.count(), 0);

    campaign::MapIcon& town = *campaign::find_map_icon(1);
    EXPECT_EQ(town.name, "icon_town");
    // 0x1|0x80000000 is 0x80000001, or 2147483649, which is above the largest int32_t; the same
    // bits read as signed are -2147483647.
    EXPECT_EQ(town.flags, static_cast<int32_t>(0x80000001u)) << "the unsigned word in the reader's signed form";
    EXPECT_EQ(town.mesh_name, "town_mesh");
    // Exact equality on purpose: the text has to keep enough digits for 0.35 to read back as the
    // very float the literal gives.
    EXPECT_EQ(town.scale, 0.35f);
    EXPECT_EQ(town.value, -7);
    EXPECT_EQ(town.offset.x, 0.1f);
    EXPECT_EQ(town.offset.y, -0.2f);
    EXPECT_EQ(town.offset.z, 0.5f);
    ASSERT_EQ(town.triggers.count(), 2);
    EXPECT_TRUE(town.triggers.has_trigger(campaign::kMapIconMeshTrigger));

    // Each statement: assign <register> <value>; the icons' own names are
    // their places in the file.
    struct StatementCase {
        int32_t trigger;
        size_t statement;
        int64_t register_index;
        int64_t value;
    };
    // The last row, for example, is the second trigger's second statement, `assign reg3
    // icon_town`: register 3, and value 1 because `icon_town` is the second record.
    const StatementCase statements[] = {{0, 0, 1, 5}, {1, 0, 2, 0}, {1, 1, 3, 1}};
    const float intervals[] = {-70.0f, 0.5f};
    const size_t statement_counts[] = {1, 2};
    for (int32_t i = 0; i < 2; ++i) {
        const script::SimpleTrigger& trigger = town.triggers.get(i);
        EXPECT_EQ(trigger.interval, intervals[i]) << i;
        EXPECT_EQ(trigger.block.statements.size(), statement_counts[i]) << i;
        // The block's name carries the icon's index and id but nothing of the trigger, so both
        // triggers expect the same one.
        EXPECT_EQ(trigger.block.name, "Map Icon [1] icon_town") << i;
        EXPECT_EQ(trigger.timer.clock, core::kMissionClock) << i;
    }
    for (const StatementCase& c : statements) {
        const std::vector<script::Statement>& block = town.triggers.get(c.trigger).block.statements;
        // The sizes were compared above with EXPECT, which lets the test go on, so the index needs
        // its own fatal check before `block[c.statement]`.
        ASSERT_LT(c.statement, block.size()) << c.trigger;
        const script::Statement& statement = block[c.statement];
        EXPECT_EQ(statement.opcode(), static_cast<uint32_t>(script::kOpAssign)) << c.trigger << "." << c.statement;
        ASSERT_EQ(statement.operand_count, 2) << c.trigger << "." << c.statement;
        // A register operand is its index joined with a tag, while the value below is compared as
        // a bare number: an icon's name compiles to its plain index.
        EXPECT_EQ(statement.operands[0], script::make_operand(script::kTagRegister, c.register_index))
            << c.trigger << "." << c.statement;
        EXPECT_EQ(statement.operands[1], c.value) << c.trigger << "." << c.statement;
    }
}

// A record's numbers beyond what the reader's fields hold, or a field the
// record does not have, are refused by file and line.
TEST_F(MapIconSourcesTest, RefusesWhatTheRecordCannotHoldNamingTheLine)
{
    struct Case {
        const char* body;
        const char* error;
    };
    const Case cases[] = {
        {"    flags 0x100000000\n", "map_icons.zmod:2: map icon flags are a 32-bit word"},
        {"    value 2147483648\n", "map_icons.zmod:2: a map icon's value is a 32-bit number"},
        {"    offset 1 2\n", "map_icons.zmod:2: expected: offset <x> <y> <z>"},
        {"    scael 0.5\n", "map_icons.zmod:2: unknown field 'scael' in icon_a"},
        {"    trigger -70\n        asign reg1 0\n    end\n", "map_icons.zmod:3: unknown operation 'asign'"},
    };
    for (const Case& c : cases) {
        // A new home for each case, in place of the fixture's, keeps one case's source away from
        // the next.
        const test_support::TempHome home;
        home.write_file("source/map_icons.zmod", std::string("map_icon icon_a a_mesh\n") + c.body + "end\n");
        std::vector<ModuleFile> files;
        std::string error;
        EXPECT_FALSE(compile_module(home.path() + "/source", home.path(), files, error)) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
        // A refused source must hand back no files, so a caller has nothing half compiled to
        // write.
        EXPECT_TRUE(files.empty()) << c.body;
    }
}

}  // namespace

}  // namespace zyn::module_writer
