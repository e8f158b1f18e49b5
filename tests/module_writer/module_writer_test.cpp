/*
 * Runs the module writer on the Sample's real source and on small sources written into temporary
 * folders. `compile_module` turns a source folder into file texts held in memory, and also looks
 * in the module's folder for what the source only refers to, such as the scenes of scenes.txt.
 * `write_module_files` then puts those texts on disk, while `check_module_files` compares them
 * with what is already there. Compiling is kept apart from writing, so a source error must show
 * before a file is touched; one test proves this by running the built program itself.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "module_writer.h"
#include "support/file_text.h"
#include "support/source_dir.h"
#include "support/temp_home.h"

namespace zyn::module_writer {

namespace {

std::string sample_source() { return test_support::source_dir() + "/tools/module_writer/sample"; }
// Serves twice: as the module folder handed to `compile_module` and as the committed reference the
// result is compared with.
std::string sample_module() { return test_support::source_dir() + "/game/Modules/Sample"; }

// The Sample's committed text files are exactly what its source compiles to:
// written into a fresh folder and compared byte for byte.
TEST(ModuleWriter, RewritesTheSampleModuleFilesByteForByte)
{
    // The output goes to a temporary folder, since writing into the Sample would replace the files
    // it is to be compared with.
    const test_support::TempHome home;
    std::vector<ModuleFile> files;
    std::string error;
    ASSERT_TRUE(compile_module(sample_source(), sample_module(), files, error)) << error;
    ASSERT_TRUE(write_module_files(home.path(), files, error)) << error;

    // Output names do not always match the source's: item_kinds.zmod becomes item_kinds1.txt. An
    // output added to or dropped from the Sample has to be changed here as well.
    const char* expected[] = {"strings.txt",
                              "quick_strings.txt",
                              "scripts.txt",
                              "triggers.txt",
                              "simple_triggers.txt",
                              "scene_props.txt",
                              "mission_templates.txt",
                              "presentations.txt",
                              "skills.txt",
                              "postfx.txt",
                              "tableau_materials.txt",
                              "item_kinds1.txt",
                              "troops.txt",
                              "factions.txt",
                              "quests.txt",
                              "info_pages.txt",
                              "party_templates.txt",
                              "parties.txt",
                              "map_icons.txt",
                              "meshes.txt",
                              "menus.txt",
                              "conversation.txt"};
    // The equal count, together with each name being found in the fresh folder below, shows that
    // the compile gave these files and no others.
    ASSERT_EQ(files.size(), std::size(expected));
    for (const char* name : expected) {
        const auto written = test_support::read_file_bytes(home.path() + "/" + name);
        const auto committed = test_support::read_file_bytes(sample_module() + "/" + name);
        ASSERT_TRUE(written.has_value()) << name;
        ASSERT_TRUE(committed.has_value()) << name << " is not committed";
        // Compared inside EXPECT_TRUE, so a mismatch prints the file's name and not the bytes of
        // both files.
        EXPECT_TRUE(*written == *committed) << name << " differs from what its source compiles to";
    }
}

// `error` is the whole message, compared for equality, so a change of wording or of the line
// reported shows up here.
struct SourceCase {
    const char* file;
    const char* source;
    const char* error;
};

// Each source error names the file and line and what is wrong.
TEST(ModuleWriter, RefusesABadSourceNamingTheFileAndLine)
{
    const SourceCase cases[] = {
        {"scripts.zmod", "script a\n    asign reg1 0\nend\n", "scripts.zmod:2: unknown operation 'asign'"},
        {"info_pages.zmod", "info_page ip_a \"A\"\nend\n", "info_pages.zmod:1: the info page 'ip_a' has no text"},
        {"scripts.zmod", "script a\n    assign reg1 trp_nobody\nend\n", "scripts.zmod:2: unknown name 'trp_nobody'"},
        {"scripts.zmod", "script a\n\n    call_script script_b\nend\n", "scripts.zmod:3: unknown name 'script_b'"},
        {"scripts.zmod", "script a\n    assign $missing 1\nend\n",
         "scripts.zmod:2: unknown global variable '$missing'"},
        {"scripts.zmod", "script a\n    assign reg128 1\nend\n", "scripts.zmod:2: register reg128 is beyond reg127"},
        {"scripts.zmod", "script a\n    maybe|equal reg1 1\nend\n",
         "scripts.zmod:2: unknown condition flag 'maybe' (neg, this_or_next)"},
        {"scripts.zmod", "script a\n    display_message \"hello\" 0\nend\n",
         "scripts.zmod:2: a text is no operand: name a module string (str_...) for \"hello\""},
        {"scripts.zmod", "script a\n    assign reg1 0\n", "scripts.zmod:2: the script 'a' has no 'end'"},
        {"scripts.zmod", "script a\nend\nscript a\nend\n", "scripts.zmod:3: the script 'a' is given twice"},
        {"strings.zmod", "string str_a \"open\n", "strings.zmod:1: a text has no closing double quote"},
        {"troops.zmod", "troop trp_a \"A\" \"As\"\n    levle 3\nend\n",
         "troops.zmod:2: unknown field 'levle' in trp_a"},
        {"troops.zmod", "troop trp_a \"A\" \"As\"\n    items itm_nothing\nend\n",
         "troops.zmod:2: unknown item 'itm_nothing'"},
        {"tableau_materials.zmod", "tableau_material tab_a none\n    script\n        asign reg1 0\n    end\nend\n",
         "tableau_materials.zmod:3: unknown operation 'asign'"},
        {"postfx.zmod", "post_effect pfx_a\n    parameters 1 1 1 1\nend\n",
         "postfx.zmod:1: the post effect 'pfx_a' needs its three parameter sets"},
        {"item_kinds.zmod", "item itm_a \"A\" \"As\"\n    mesh a_mesh\nend\n",
         "item_kinds.zmod:2: expected: mesh <name> <modifier mask>"},
        {"item_kinds.zmod", "item itm_a \"A\" \"As\"\n    factions fac_none\nend\n",
         "item_kinds.zmod:2: unknown faction 'fac_none'"},
        {"troops.zmod", "troop trp_a \"A\" \"As\"\n    faction fac_none\nend\n",
         "troops.zmod:2: unknown name or number fac_none"},
        {"triggers.zmod", "trigger 1 0 0\n    assign reg1 1\nend\n",
         "triggers.zmod:2: a trigger's statements go under 'conditions' or 'consequences'"},
        {"party_templates.zmod", "party_template pt_a \"A\"\n    stack -1 1 2\nend\n",
         "party_templates.zmod:2: a stack needs a troop"},
        {"parties.zmod", "party p_a \"A\"\n    stack 0 1 0 1\n    stack 0 2\nend\n",
         "parties.zmod:3: a member stack follows a prisoner stack"},
        {"meshes.zmod", "mesh mesh_a a_mesh\n    rotation 90 0\nend\n",
         "meshes.zmod:2: expected: rotation <x> <y> <z>"},
        {"meshes.zmod", "mesh mesh_a a_mesh\n    flags -1\nend\n",
         "meshes.zmod:2: module mesh flags are an unsigned 32-bit word"},
        {"meshes.zmod", "mesh mesh_a a_mesh\n    colour 1\nend\n", "meshes.zmod:2: unknown field 'colour' in mesh_a"},
    };
    for (const SourceCase& c : cases) {
        // A new home for each case means the named file is the only source, so names such as
        // `trp_nobody` or `fac_none` have nothing to match. The same home stands in for the module
        // folder.
        const test_support::TempHome home;
        home.write_file(std::string("source/") + c.file, c.source);
        std::vector<ModuleFile> files;
        std::string error;
        EXPECT_FALSE(compile_module(home.path() + "/source", home.path(), files, error)) << c.source;
        EXPECT_EQ(error, c.error);
        // The list must be empty after a failure, or a caller could write part of a module.
        EXPECT_TRUE(files.empty());
    }
}

// An error in the last source file leaves every file of the module as it
// was, those of the sources that compiled included.
TEST(ModuleWriter, ASourceErrorWritesNoFileAtAll)
{
    const test_support::TempHome home;
    home.write_file("source/strings.zmod", "string str_a \"A\"\n");
    home.write_file("source/parties.zmod", "party p_a \"A\"\n    speed 3\nend\n");
    // The old file says 0 strings while strings.zmod holds one, so a write by mistake would change
    // its text. `write_file` gives back the path, used below to read it again.
    const std::string strings = home.write_file("module/strings.txt", "stringsfile version 1\n0\n");
    // Runs the built program through the shell, with its error output sent to a file the test can
    // read.
    const std::string command = std::string(ZYN_MODULE_WRITER) + " write " + home.path() + "/source " + home.path() +
                                "/module 2>" + home.path() + "/error.txt";
    EXPECT_NE(std::system(command.c_str()), 0);
    // The exit status alone would also be non-zero if the program could not start; the exact
    // message shows that it ran and stopped at the bad field.
    EXPECT_EQ(test_support::read_file_text(home.path() + "/error.txt"),
              "parties.zmod:2: unknown field 'speed' in p_a\n");
    EXPECT_EQ(test_support::read_file_text(strings), "stringsfile version 1\n0\n");
    EXPECT_FALSE(test_support::read_file_bytes(home.path() + "/module/parties.txt").has_value());
    // A file under the output's name with `.writing` added must not be left behind either.
    EXPECT_FALSE(test_support::read_file_bytes(home.path() + "/module/parties.txt.writing").has_value());
}

// The check the asset test runs refuses a committed file that drifted from
// its source.
TEST(ModuleWriter, CheckFindsAFileThatDiffersFromItsSource)
{
    const test_support::TempHome home;
    home.write_file("source/quick_strings.zmod", "quick_string qstr_a \"A b\"\n");
    // The source's "A b" compiles to `A_b`, a space in a text becoming an underscore, so this file
    // is wrong by a single letter.
    home.write_file("module/quick_strings.txt", "1\nqstr_a A_c\n");
    std::vector<ModuleFile> files;
    std::string error;
    ASSERT_TRUE(compile_module(home.path() + "/source", home.path() + "/module", files, error)) << error;
    EXPECT_FALSE(check_module_files(home.path() + "/module", files, error));
    // The check gives the file's full path, whereas the compile errors above give only the
    // source's name.
    EXPECT_EQ(error, home.path() + "/module/quick_strings.txt: differs from what its source compiles to");
    // Only the file on disk changes; the same compiled `files` are checked again, so the second
    // call must read the folder afresh.
    home.write_file("module/quick_strings.txt", "1\nqstr_a A_b\n");
    EXPECT_TRUE(check_module_files(home.path() + "/module", files, error)) << error;
}

// A statement names a scene of the module's own scenes.txt by its id, which
// compiles to the scene's place in that file.
TEST(ModuleWriter, AStatementNamesASceneOfTheModulesScenesFile)
{
    const test_support::TempHome home;
    home.write_file("source/scripts.zmod", "script go\n    set_next_mission_scene scn_b\nend\n");
    // The two records differ in the lengths of their lists, so `scn_b` is found only if the whole
    // of `scn_a` is read over correctly. It comes second so that its index, 1, cannot be mistaken
    // for a default 0.
    home.write_file("module/scenes.txt", "scenesfile version 1\n2\n"
                                         "scn_a A 0 none none 0 0 10 10 -1 0x0\n 2 3 7\n 0\n outer_a\n"
                                         "scn_b B 0 none none 0 0 10 10 -1 0x0\n 0\n 1 4\n 0\n");
    std::vector<ModuleFile> files;
    std::string error;
    ASSERT_TRUE(compile_module(home.path() + "/source", home.path() + "/module", files, error)) << error;
    // scenes.txt is only read for its ids; the one file produced is that of scripts.zmod.
    ASSERT_EQ(files.size(), 1u);
    // The statement's line is the operation's number, its operand count of 1, and the operand 1,
    // the place of `scn_b` after `scn_a` at 0. The line breaks on both sides make the whole line
    // match, so an operand such as 10 would not pass.
    EXPECT_NE(files[0].text.find("\n1910 1 1\n"), std::string::npos) << files[0].text;
}

}  // namespace

}  // namespace zyn::module_writer
