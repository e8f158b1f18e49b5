// Module Lua on presentations: a record added from a table, whose Lua
// functions a running presentation then calls for their codes, bad tables
// refused whole, and records removed by id; and the program's script host
// checking overlay ids against the running presentation.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "operations/checks/id_checks.h"
#include "script/interpreter/script_host.h"
#include "script/records/presentation_kind.h"
#include "ui/widget_container.h"
#include "ui/window_stack/presentation.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// No main.lua is written and the registry starts empty, so the first record a test adds gets id 0.
class LuaPresentationFunctionsTest : public LuaTest {
protected:
    void SetUp() override
    {
        LuaTest::SetUp();
        script::clear_presentations();
        start_lua();
    }
    void TearDown() override
    {
        // The presentation stops first, while the record it was started from and the Lua state
        // behind its triggers still exist.
        m_presentation.stop();
        script::clear_presentations();
        LuaTest::TearDown();
    }

    std::string error_of(const std::string& code)
    {
        const std::string error = run_lua(code);
        return error.empty() ? "(ran)" : error;
    }

    // The host is declared before the presentation, so it is destroyed after it.
    ui::WidgetContainer m_host{core::EngineString("host")};
    ui::Presentation m_presentation;
};

TEST_F(LuaPresentationFunctionsTest, AnAddedRecordRunsItsLuaFunctionsForTheirCodes)
{
    // The two triggers count in Lua globals, which later eval() calls can read. The second record
    // leaves out flags and mesh to show what they default to.
    ASSERT_EQ(run_lua("started, frames, code = 0, 0, 0\n"
                      "first = game.addPrsnt({id='prsnt_lua', flags={1, 0x8000}, mesh=7,\n"
                      "    triggers={[-60]=function() started = started + 1 end,\n"
                      "              [-60.6]=function() frames = frames + 1 end}})\n"
                      "second = game.addPrsnt({id='prsnt_bare', triggers={[-64]=function() end}})"),
              "");
    EXPECT_EQ(eval("first, second"), (Results{"0", "1"}));
    ASSERT_EQ(script::presentation_count(), 2);
    EXPECT_EQ(script::script_record_counts().presentations, 2);
    script::PresentationKind& kind = *script::find_presentation(0);
    EXPECT_EQ(kind.name, "prsnt_lua");
    // 1 and 0x8000 are joined into 0x8001.
    EXPECT_EQ(kind.flags, 0x8001);
    EXPECT_EQ(kind.background_mesh, 7);
    ASSERT_EQ(kind.triggers.count(), 2);
    // The search answers -1 when the text is absent. The block's name carries the record's id and
    // name.
    EXPECT_NE(kind.triggers.get(0).block.name.find("Presentation [0] prsnt_lua Trigger"), -1);
    const script::PresentationKind& bare = *script::find_presentation(1);
    EXPECT_EQ(bare.flags, 0);
    EXPECT_EQ(bare.background_mesh, 0);

    // Starting runs the -60 function at once, before the first update, while the per-frame
    // function has not run yet.
    m_presentation.start(m_host, 0);
    EXPECT_EQ(eval("started, frames"), (Results{"1", "0"}));
    m_presentation.update();
    m_presentation.update();
    // The key -60.6 must not be cut to -60, or it would share its code with the other trigger. Two
    // updates add two to `frames` and leave `started` at 1.
    EXPECT_EQ(eval("started, frames"), (Results{"1", "2"})) << "-60.6 runs as -61, every frame";
    // The runtime still holds the code of the last trigger that ran.
    EXPECT_EQ(lua_runtime().trigger_code, -61);
}

TEST_F(LuaPresentationFunctionsTest, ABadTableIsRefusedWhole)
{
    const std::string run = "function() end";
    // In order: no table at all, no id, no triggers, a trigger that is not a function, a flag that
    // is not a number, and a mesh that is not a number. The last two have valid triggers, so only
    // the named field can cause the refusal.
    const std::string cases[] = {
        "game.addPrsnt('prsnt_x')",
        "game.addPrsnt({triggers={[-60]=" + run + "}})",
        "game.addPrsnt({id='prsnt_x', triggers={}})",
        "game.addPrsnt({id='prsnt_x', triggers={[-60]='f'}})",
        "game.addPrsnt({id='prsnt_x', flags={'a'}, triggers={[-60]=" + run + "}})",
        "game.addPrsnt({id='prsnt_x', mesh='m', triggers={[-60]=" + run + "}})",
    };
    for (const std::string& code : cases)
        EXPECT_NE(error_of(code), "(ran)") << code;
    EXPECT_EQ(script::presentation_count(), 0) << "no failed call added a record";
}

TEST_F(LuaPresentationFunctionsTest, RemovingTakesARecordOutByIdAndAnswersFalseOutsideTheRegistry)
{
    ASSERT_EQ(run_lua("for i = 1, 3 do game.addPrsnt({id='prsnt_' .. i, triggers={[-60]=function() end}}) end"), "");
    // The ids are 0 to 2, or -1 to -3 from the end. 4294967296 is 2^32: cut to 32 bits it would
    // become 0 and remove the first record.
    EXPECT_EQ(eval("game.removePrsnt(3), game.removePrsnt(-4), game.removePrsnt(4294967296)"),
              (Results{"false", "false", "false"}));
    // Removing 0 leaves prsnt_2 and prsnt_3; -1 then takes prsnt_3, so prsnt_2 remains at id 0.
    EXPECT_EQ(eval("game.removePrsnt(0), game.removePrsnt(-1)"), (Results{"true", "true"}));
    ASSERT_EQ(script::presentation_count(), 1);
    EXPECT_EQ(script::find_presentation(0)->name, "prsnt_2");
    EXPECT_NE(error_of("game.removePrsnt('x')"), "(ran)");
}

TEST_F(LuaPresentationFunctionsTest, OverlayIdsAreCheckedAgainstTheRunningPresentation)
{
    ASSERT_EQ(run_lua("game.addPrsnt({id='prsnt_lua', triggers={[-60]=function() end}})"), "");
    EXPECT_FALSE(operations::check_overlay_id(0)) << "no presentation runs";
    m_presentation.start(m_host, 0);
    EXPECT_FALSE(operations::check_overlay_id(0)) << "no overlay yet";
    (void)m_presentation.add_overlay(std::make_unique<ui::Widget>());
    // The first overlay added gets id 0, so 1 is the first id out of range.
    EXPECT_TRUE(operations::check_overlay_id(0));
    EXPECT_FALSE(operations::check_overlay_id(1));
    EXPECT_FALSE(operations::check_overlay_id(-1));
    m_presentation.stop();
    EXPECT_FALSE(operations::check_overlay_id(0));
    bool reported = false;
    // Only the check of id 1 can match, because the line for -1 would have a minus sign before the
    // digit.
    for (const std::string& line : log_lines())
        reported = reported || line.find("Invalid Overlay ID: 1") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace

}  // namespace zyn::extension
