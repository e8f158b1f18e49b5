/*
 * Checks the numbers a script statement turns into when a module is compiled, by building a tiny
 * module in a temporary folder and comparing text cut from the resulting scripts.txt. The tests
 * share one helper, which gives back an empty string on failure and leaves the compiler's reason
 * in its error argument. Two tests are tables of a statement and its expected line; the last looks
 * at the error text for a statement with too many operands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module_writer.h"
#include "support/source_dir.h"
#include "support/temp_home.h"

namespace zyn::module_writer {

namespace {

// Compiles one script of a single statement against a few named records
// (and the item kinds, sounds and particle systems of `module_folder`) and
// returns the statement's line of scripts.txt.
std::string compile_statement_line(const std::string& statement, std::string& error,
                                   const std::string& module_folder = "")
{
    const test_support::TempHome home;
    home.write_file("source/strings.zmod", "string str_zero \"Zero\"\nstring str_one \"One\"\n");
    home.write_file("source/quick_strings.zmod", "quick_string qstr_q \"Q\"\n");
    home.write_file("source/troops.zmod", "troop trp_a \"A\" \"As\"\nend\ntroop trp_b \"B\" \"Bs\"\nend\n");
    home.write_file("source/scripts.zmod",
                    "global $first\nglobal $second\nscript first\nend\nscript second\n" + statement + "\nend\n");
    std::vector<ModuleFile> files;
    if (!compile_module(home.path() + "/source", module_folder.empty() ? home.path() : module_folder, files, error))
        return {};
    for (const ModuleFile& file : files) {
        if (file.name == "scripts.txt") {
            const std::string block = "second 0\n1\n";
            // Script second is the last one, so the rest of the text is the statement's line
            // alone; anything extra written behind it would make the comparison fail.
            const size_t at = file.text.find(block);
            return at == std::string::npos ? "" : file.text.substr(at + block.size());
        }
    }
    return {};
}

TEST(StatementCompiler, WritesOperationsAndOperandsAsTheInterpreterReadsThem)
{
    struct Case {
        const char* statement;
        const char* line;
    };
    // An operand's kind sits in the bits from 56 up, its index below: reg1 is (1 << 56) + 1,
    // $second (2 << 56) + 1, str_one (3 << 56) + 1, qstr_q 22 << 56, and locals count up from 17
    // << 56 in order of first use. Positions, s3, fp2 and troops are bare indices. Prefixes add to
    // the operation number: this_or_next adds 0x40000000, so 31 becomes 1073741855, and neg adds
    // 0x80000000.
    const Case cases[] = {
        {"assign reg1 0", "2133 2 72057594037927937 0\n"},
        {"try_end", "3 0\n"},
        {"call_script script_second 3 -6", "1 3 1 3 -6\n"},
        {"this_or_next|equal reg1 5000", "1073741855 2 72057594037927937 5000\n"},
        {"neg|this_or_next|greater reg0 1", "3221225504 2 72057594037927936 1\n"},
        {"assign $second :local", "2133 2 144115188075855873 1224979098644774912\n"},
        {"store_sum :a :b :a", "2120 3 1224979098644774912 1224979098644774913 1224979098644774912\n"},
        {"display_message str_one 0xFF00FF00", "1106 2 216172782113783809 4278255360\n"},
        {"display_message qstr_q 0", "1106 2 1585267068834414592 0\n"},
        {"text_substring s3 str_zero", "4220 2 3 216172782113783808\n"},
        {"store_distance_cm reg6 pos1 pos2", "710 3 72057594037927942 1 2\n"},
        {"float_multiply fp2 fp0 fp1", "4413 3 2 0 1\n"},
        {"assign reg2 trp_b", "2133 2 72057594037927938 1\n"},
        {"assign reg2 0x3|0x400", "2133 2 72057594037927938 1027\n"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(compile_statement_line(c.statement, error), c.line) << c.statement << ": " << error;
    }
}

// Item kinds, sounds and particle systems are named by the ids of the
// module's own files.
TEST(StatementCompiler, NamesTheModulesItemsSoundsAndParticleSystems)
{
    struct Case {
        const char* statement;
        const char* line;
    };
    const Case cases[] = {
        {"assign reg1 itm_hunting_bow", "2133 2 72057594037927937 4\n"},
        {"play_sound snd_gong 0", "600 2 1 0\n"},
        {"add_prop_particles reg1 psys_game_snow pos1", "1886 3 72057594037927937 1 1\n"},
    };
    // The expected ids 4, 1 and 1 come from this folder's files, so a change to their entries can
    // call for new numbers here.
    const std::string sample = test_support::source_dir() + "/game/Modules/Sample";
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(compile_statement_line(c.statement, error, sample), c.line) << c.statement << ": " << error;
    }
}

TEST(StatementCompiler, RefusesMoreOperandsThanAStatementHolds)
{
    std::string statement = "assign";
    // One operand past the limit, the smallest count that has to be refused.
    for (int i = 0; i < 33; ++i)
        statement += " 1";
    std::string error;
    EXPECT_EQ(compile_statement_line(statement, error), "");
    EXPECT_EQ(error, "scripts.zmod:6: 'assign' has more than 32 operands");
}

}  // namespace

}  // namespace zyn::module_writer
