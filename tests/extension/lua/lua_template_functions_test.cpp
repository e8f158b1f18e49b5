// Module Lua on mission templates: counts and ids, the mission's template,
// and Lua triggers that the template's trigger list then runs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/tasks/game_clock.h"
#include "core/text/engine_string.h"
#include "extension/lua/lua_runtime.h"
#include "lua_fixture.h"
#include "mission/mission.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_files.h"
#include "script/records/mission_template.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// The 2 on the second line is the number of templates. The first has no triggers, so tests can
// count the ones they add from zero; the second has three, each written on two lines that begin
// with its interval: 1.0, -19.0 and -20.0.
constexpr const char* kTemplates = "missionsfile version 1\n"
                                   "2\n"
                                   "mt_town_walk Town_Walk 0 0 Walk\n"
                                   "0\n"
                                   "0\n"
                                   "mt_field_fight Field_Fight 0 0 Fight\n"
                                   "1\n"
                                   "0 4096 0 0 1 0\n"
                                   "3\n"
                                   "1.0 0.0 0.0 0\n"
                                   "0\n"
                                   "-19.0 0.0 0.0 0\n"
                                   "0\n"
                                   "-20.0 0.0 0.0 0\n"
                                   "0\n";

class LuaTemplateFunctionsTest : public LuaTest {
protected:
    // The base fixture comes first because the module folder is used here, and the file must be
    // written before the loader reads it. Lua starts last, with the templates in place.
    void SetUp() override
    {
        LuaTest::SetUp();
        write_module_file("mission_templates.txt", kTemplates);
        script::load_mission_templates(core::EngineString(m_module_folder.c_str()));
        start_lua();
    }
    // The templates are records shared by the whole process, so they are cleared and their count
    // is set back to 0 to keep them out of the next test.
    void TearDown() override
    {
        script::clear_mission_templates();
        script::script_record_counts().mission_templates = 0;
        LuaTest::TearDown();
    }

    // The error text of a chunk, or "(ran)".
    std::string error_of(const std::string& code)
    {
        // An empty text means the chunk ran. Turning it into "(ran)" makes an unexpected success
        // readable in a failure message.
        const std::string error = run_lua(code);
        return error.empty() ? "(ran)" : error;
    }
};

TEST_F(LuaTemplateFunctionsTest, CountsIdsAndTheMissionsTemplate)
{
    // eval gives the values back as text, hence the quoted numbers. A template may be named by its
    // id or by its number, as the two getNumTriggers calls show.
    EXPECT_EQ(eval("game.getNumTemplates(), game.getTemplateId(0), game.getTemplateId(1)"),
              (Results{"2", "mt_town_walk", "mt_field_fight"}));
    EXPECT_EQ(eval("game.getNumTriggers('mt_field_fight'), game.getNumTriggers(0)"), (Results{"3", "0"}));

    // Another test may have left a mission in place, so one is created here, and destroyed at the
    // end, just when there was none.
    const bool had_mission = mission::mission() != nullptr;
    if (!had_mission)
        mission::mission_holder().create_mission();
    mission::mission()->template_no = 1;
    EXPECT_EQ(eval("game.getCurTemplateNo(), game.getCurTemplateId()"), (Results{"1", "mt_field_fight"}));
    // Two templates are loaded, numbered 0 and 1, so 2 is the first number out of range.
    mission::mission()->template_no = 2;
    EXPECT_NE(error_of("game.getCurTemplateId()").find("invalid template no: 2"), std::string::npos);
    mission::mission()->template_no = 0;
    if (!had_mission)
        mission::mission_holder().destroy_mission();
}

TEST_F(LuaTemplateFunctionsTest, BadTemplateArgumentsAreLuaErrors)
{
    // This tail supplies good arguments 2 to 5, which leaves the template argument as the one
    // thing wrong in the cases that use it.
    const auto noop = std::string(", 1, 0, 0, function() end)");
    struct Case {
        std::string code;
        std::string error;
    };
    // addTrigger takes a number or an id, while getTemplateId takes a number alone, so a valid id
    // is still a type error there. 1e12 does not fit in 32 bits and must be refused, not cut down
    // to some valid number.
    const Case cases[] = {
        {"game.getTemplateId(2)", "invalid template no: 2"},
        {"game.getTemplateId(-1)", "invalid template no: -1"},
        {"game.getTemplateId('mt_town_walk')", "arg 1 must have type LUA_TNUMBER but is string"},
        {"game.addTrigger('mt_nothing'" + noop, "invalid template id: mt_nothing"},
        {"game.addTrigger(5" + noop, "invalid template no: 5"},
        {"game.addTrigger({}" + noop, "arg 1 must have type LUA_TNUMBER|LUA_TSTRING but is table"},
        {"game.addTrigger(0, 1, 0, 0)", "invalid arg count: 4 - min is 5, max is 6"},
        {"game.addTrigger(0, 1, 0, 0, 'f')", "arg 5 must have type LUA_TFUNCTION but is string"},
        {"game.removeTrigger('mt_nothing', 0)", "invalid template id: mt_nothing"},
        {"game.getNumTriggers(1e12)", "invalid template no"},
    };
    // The expected text is looked for anywhere in the message, so words around it do not matter.
    // The second error_of runs the chunk again, but just when the expectation fails.
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.code).find(c.error), std::string::npos) << c.code << " -> " << error_of(c.code);
    // Several cases name template 0, which has no triggers in the file, so a count of 0 proves
    // that arguments are checked before anything is inserted.
    EXPECT_EQ(script::get_mission_template(0).triggers.count(), 0) << "no failed call added a trigger";
}

// Added after the three of the file, the triggers are 3 and 4, named as
// Lua's; removal takes one out by index and answers false past the end.
TEST_F(LuaTemplateFunctionsTest, AddedTriggersAreIndexedNamedAndRemoved)
{
    // The file's triggers hold indexes 0 to 2, so the first one added answers 3.
    EXPECT_EQ(eval("game.addTrigger('mt_field_fight', 1, 0, 0, function() end)"), Results{"3"});
    // With six arguments the fifth function is the condition and the sixth the consequences.
    EXPECT_EQ(eval("game.addTrigger(1, -26, 0, 0, function() end, function() end)"), Results{"4"});
    script::MissionTemplate& fight = script::get_mission_template(1);
    // Stops the test before get(4) if the list is not 3 + 2 long. The checks on the added trigger
    // all come before the removal below, which shifts the list.
    ASSERT_EQ(fight.triggers.count(), 5);
    const script::Trigger& added = fight.triggers.get(4);
    EXPECT_EQ(added.conditions.name, "Mission Template [1] mt_field_fight Trigger [4] Conditions (Lua)");
    EXPECT_EQ(added.consequences.name, "Mission Template [1] mt_field_fight Trigger [4] Consequences (Lua)");
    EXPECT_EQ(added.check_timer.clock, core::kMissionClock);
    ASSERT_EQ(added.conditions.count(), 1);
    // A Lua function is stored as a single statement of this opcode. Operand 1 tells the condition
    // (0) from the body (1), and operand 2 carries the event's code.
    EXPECT_EQ(added.conditions.statements[0].opcode(), static_cast<uint32_t>(script::kOpLuaTrigger));
    EXPECT_EQ(added.conditions.statements[0].operands[1], 0) << "the condition";
    EXPECT_EQ(added.conditions.statements[0].operands[2], -26) << "the event's code";
    ASSERT_EQ(added.consequences.count(), 1);
    EXPECT_EQ(added.consequences.statements[0].operands[1], 1) << "the body";
    EXPECT_EQ(fight.triggers.get(3).consequences.count(), 0) << "five arguments: no consequences";

    EXPECT_EQ(eval("game.removeTrigger(1, 0), game.getNumTriggers(1)"), (Results{"true", "4"}));
    EXPECT_FLOAT_EQ(fight.triggers.get(0).interval, -19.0f) << "the later triggers moved down";
    // Four triggers remain, so index 4 is just past the end. 4294967296 is 2^32, which would
    // become 0 if cut to 32 bits and remove the first trigger; the unchanged count shows that it
    // does not.
    EXPECT_EQ(eval("game.removeTrigger(1, 4), game.removeTrigger(1, 4294967296), game.getNumTriggers(1)"),
              (Results{"false", "false", "4"}));
}

// The template's own list runs the Lua functions: a condition decides, the
// body follows it, and an event trigger's function sees its event's code.
TEST_F(LuaTemplateFunctionsTest, TheTemplatesListRunsLuaTriggers)
{
    // Template 0 starts with an empty list, so it holds just these three triggers. The first
    // condition turns true on its second check, the second trigger waits for event -26, and the
    // third fails whenever it runs.
    ASSERT_EQ(run_lua("checks, bodies, events = 0, 0, 0\n"
                      "game.addTrigger(0, 0, 0, 0, function() checks = checks + 1; return checks >= 2 end,\n"
                      "                function() bodies = bodies + 1 end)\n"
                      "game.addTrigger(0, -26, 0, 0, function() events = events + 1 end)\n"
                      "game.addTrigger(0, 0, 0, 0, function() error('trigger broke') end)"),
              "");
    script::TriggerList& triggers = script::get_mission_template(0).triggers;
    // Processing code 0 runs the triggers with interval 0 and passes over the one for -26, so
    // events stays 0 until that code is processed.
    triggers.process(0);
    EXPECT_EQ(eval("checks, bodies, events"), (Results{"1", "0", "0"})) << "false: no consequences";
    triggers.process(0);
    EXPECT_EQ(eval("checks, bodies, events"), (Results{"2", "1", "0"}));
    triggers.process(-26);
    EXPECT_EQ(eval("events"), Results{"1"});
    EXPECT_EQ(lua_runtime().trigger_code, -26);
    // The Lua error does not come out of process, so the log is the place to find it.
    bool reported = false;
    for (const std::string& line : log_lines())
        reported = reported || line.find("trigger broke") != std::string::npos;
    EXPECT_TRUE(reported) << "a failing Lua trigger is reported and the list goes on";
}

}  // namespace

}  // namespace zyn::extension
