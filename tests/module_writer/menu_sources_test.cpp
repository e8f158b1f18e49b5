// The game menus and the conversation's sentences the writer compiles, read
// back by the campaign's own readers: every field in its place, the blocks'
// statements, menus named as operands by their ids, the partner words the
// sentence keywords make, and the errors a source's mistakes give.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/menus/game_menu.h"
#include "module_writer.h"
#include "script/interpreter/opcodes.h"
#include "support/temp_home.h"

namespace zyn::module_writer {

namespace {

// Both tests that load text go from source to file to the campaign's reader; the third stops at
// the error `compile` returns. Menus and sentences are held outside the fixture, in two separate
// places.
class MenuSourcesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Each reader fills its own store, so both are emptied whichever of them the test used.
        campaign::clear_game_menus();
        campaign::dialogue_state().clear_sentences();
    }

    // Compiles the sources into `m_home`; the error, empty when they compiled.
    std::string compile(const std::vector<std::pair<std::string, std::string>>& sources)
    {
        // Files are added to whatever `m_home` already holds. A second call within one test still
        // compiles the sources of the first unless they are overwritten.
        for (const auto& [name, text] : sources)
            m_home.write_file("source/" + name, text);
        std::vector<ModuleFile> files;
        std::string error;
        // A failure that left no message becomes "failed", so that an empty result can only mean
        // the sources compiled.
        if (!compile_module(m_home.path() + "/source", m_home.path(), files, error))
            return error.empty() ? std::string("failed") : error;
        // A failed write is recorded as a test failure here, but the empty string is still
        // returned; the caller's comparison with "" speaks for the compile alone.
        EXPECT_TRUE(write_module_files(m_home.path(), files, error)) << error;
        return std::string();
    }
    // The readers are given the folder with its closing slash, which `path()` lacks.
    [[nodiscard]] core::EngineString module_folder() const { return core::EngineString((m_home.path() + "/").c_str()); }

    test_support::TempHome m_home;
};

TEST_F(MenuSourcesTest, MenusCompileToTheTextTheEngineReadsBackWithEveryField)
{
    // `mnu_town` names `mnu_reports` twice before that menu is defined, so ids must resolve to
    // menus further down the file. Comparing with "" makes gtest print the compile error when
    // there is one.
    ASSERT_EQ(compile({{"menus.zmod", "menu mnu_town \"In the town.\"\n"
                                      "    flags 0xFFAA0000000110\n"
                                      "    mesh town_mesh\n"
                                      "    operations\n"
                                      "        assign reg1 mnu_reports\n"
                                      "    end\n"
                                      "    option mno_trade \"Trade goods.\"\n"
                                      "        conditions\n"
                                      "            equal reg1 1\n"
                                      "        end\n"
                                      "        consequences\n"
                                      "            open_game_menu mnu_reports\n"
                                      "            request_battle\n"
                                      "        end\n"
                                      "        door \"To the market\"\n"
                                      "    end\n"
                                      "    option mno_leave \"Leave.\"\n"
                                      "    end\n"
                                      "end\n"
                                      "menu mnu_reports \"Reports.\"\n"
                                      "end\n"}}),
              "");
    ASSERT_EQ(campaign::load_game_menus(module_folder()), 2);
    const campaign::GameMenu& town = *campaign::find_game_menu(0);
    EXPECT_EQ(town.id, "mnu_town");
    EXPECT_EQ(town.text, "In the town.");
    // Fourteen hex digits make a 56-bit value, so a reader or writer that kept only 32 bits of the
    // flags would fail here.
    EXPECT_EQ(town.flags, 0xFFAA0000000110ull);
    EXPECT_EQ(town.mesh_name, "town_mesh");
    ASSERT_EQ(town.operations.statements.size(), 1u);
    // `operands[0]` is the register and `operands[1]` the value: `mnu_reports` is the second menu,
    // hence 1.
    EXPECT_EQ(town.operations.statements[0].operands[1], 1) << "a menu named by its id is its index";
    ASSERT_EQ(town.items.size(), 2u);
    const campaign::GameMenuItem& trade = town.items[0];
    EXPECT_EQ(trade.id, "mno_trade");
    EXPECT_EQ(trade.text, "Trade goods.");
    EXPECT_EQ(trade.door_name, "To the market");
    EXPECT_EQ(trade.conditions.statements.size(), 1u);
    ASSERT_EQ(trade.consequences.statements.size(), 2u);
    // The two consequences must keep the order of the source. `request_battle` has no operands, so
    // it also shows that such a statement is read without upsetting the block.
    EXPECT_EQ(trade.consequences.statements[0].opcode(), script::kOpOpenGameMenu);
    EXPECT_EQ(trade.consequences.statements[1].opcode(), script::kOpRequestBattle);
    // `mno_leave` gives neither block, and the record must read back with both empty and not with
    // those of the option before it.
    EXPECT_EQ(town.items[1].conditions.statements.size(), 0u);
    EXPECT_EQ(town.items[1].consequences.statements.size(), 0u);
    const campaign::GameMenu& reports = *campaign::find_game_menu(1);
    // A menu without a `mesh` line reads back with the word "none" as its mesh, not with an empty
    // string.
    EXPECT_EQ(reports.mesh_name, "none");
    EXPECT_EQ(reports.flags, 0u);
    EXPECT_TRUE(reports.items.empty());
}

TEST_F(MenuSourcesTest, SentencesCompileToPartnerWordsTokensTextsAndBlocks)
{
    ASSERT_EQ(compile({{"conversation.zmod", "sentence dlga_hello\n"
                                             "    partner anyone\n"
                                             "    to 1\n"
                                             "    text \"Well met.\"\n"
                                             "    consequences\n"
                                             "        assign reg1 2\n"
                                             "    end\n"
                                             "end\n"
                                             "sentence dlga_ask\n"
                                             "    partner anyone\n"
                                             "    player\n"
                                             "    repeat factions\n"
                                             "    pass_through\n"
                                             "    wide\n"
                                             "    from 1\n"
                                             "    to 6\n"
                                             "    text \"Tell me more.\"\n"
                                             "    conditions\n"
                                             "        equal reg1 2\n"
                                             "    end\n"
                                             "end\n"}}),
              "");
    ASSERT_EQ(campaign::load_dialogue_sentences(module_folder()), 2);
    const campaign::DialogueState& state = campaign::dialogue_state();
    const campaign::Sentence& hello = *state.sentence(0);
    EXPECT_EQ(hello.id, "dlga_hello");
    // Equality with the bare constant also shows that none of the other keywords' bits are set
    // when a sentence gives only `partner`.
    EXPECT_EQ(hello.partner_word, campaign::kSentenceAnyPartner);
    // `dlga_hello` has no `from` line, so its input token is the default 0.
    EXPECT_EQ(hello.input_token, 0);
    EXPECT_EQ(hello.output_token, 1);
    EXPECT_EQ(hello.text, "Well met.");
    EXPECT_EQ(hello.conditions.statements.size(), 0u);
    EXPECT_EQ(hello.consequences.statements.size(), 1u);
    const campaign::Sentence& ask = *state.sentence(1);
    // Five keywords share this one word. The repeat kind is a number and not a single flag, so it
    // is shifted to its place before being joined with the rest. Full equality catches a stray bit
    // as well as a missing one.
    EXPECT_EQ(ask.partner_word, campaign::kSentenceAnyPartner | campaign::kSentencePlayerLine |
                                    (campaign::kRepeatFactions << campaign::kSentenceRepeatShift) |
                                    campaign::kSentencePassThrough | campaign::kSentenceWideLine);
    // The 1 here is the token `dlga_hello` leaves as its output: `to 1` in one sentence and `from
    // 1` in the next is what links them.
    EXPECT_EQ(ask.input_token, 1);
    EXPECT_EQ(ask.output_token, 6);
    EXPECT_EQ(ask.conditions.statements.size(), 1u);
}

TEST_F(MenuSourcesTest, ASourcesMistakeIsAnErrorThatNamesIt)
{
    // `error` is only a piece of the expected message, looked for anywhere in it, so the wording
    // around it may change without touching these cases.
    struct Case {
        const char* file;
        const char* source;
        const char* error;
    };
    // The conversation cases leave out a needed field or name something unknown; `trp_nobody`
    // fails because no source here defines a troop. The last menu stops inside its `operations`
    // block with neither `end`, and the message must name the block and its menu.
    const Case cases[] = {
        {"conversation.zmod", "sentence dlga_x\n    text \"Hi.\"\nend\n", "names no partner"},
        {"conversation.zmod", "sentence dlga_x\n    partner anyone\nend\n", "has no text"},
        {"conversation.zmod", "sentence dlga_x\n    partner anyone\n    repeat weekdays\n    text \"Hi.\"\nend\n",
         "'weekdays' is no repeat kind"},
        {"conversation.zmod", "sentence dlga_x\n    partner trp_nobody\n    text \"Hi.\"\nend\n",
         "'trp_nobody' is no troop"},
        {"menus.zmod", "menu mnu_x \"Text.\"\n    flags -1\nend\n", "not negative"},
        {"menus.zmod", "menu mnu_x \"Text.\"\n    option mno_y \"Y.\"\n        colour 3\n    end\nend\n", "colour"},
        {"menus.zmod", "menu mnu_x \"Text.\"\n    operations\n        request_battle\n", "operations of mnu_x"},
    };
    for (const Case& c : cases) {
        // All cases share the one `m_home`, so both sources are emptied before each. Otherwise the
        // fourth case's `trp_nobody` would still be in conversation.zmod when the fifth case tests
        // menus.zmod, and its error could come back instead.
        m_home.write_file("source/menus.zmod", "");
        m_home.write_file("source/conversation.zmod", "");
        const std::string error = compile({{c.file, c.source}});
        // A source that wrongly compiles gives an empty string, which holds none of the pieces, so
        // it fails here too.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.source << "\n" << error;
    }
}

}  // namespace
}  // namespace zyn::module_writer
