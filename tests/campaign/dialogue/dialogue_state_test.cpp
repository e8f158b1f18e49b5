// The dialogue engine over sentences read from their text form: which
// sentence fits a partner, the partner's first fitting line winning, the
// player's lines with their repeat values, pass-through lines said on the
// way, the speaker of a line, and the file's forms (versions, names,
// underscores, a negative count refused).

#include "campaign/dialogue/dialogue_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "campaign/campaign_record_fixture.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "support/seam_guard.h"

namespace zyn::campaign {
namespace {

// Opcodes of this test's executor, which hands every other one to the script fixture's.
constexpr uint32_t kDialogueTestPassForValues = 3100;  // true when bit <dialogue value> of op0 is set
// The pair shows both which line was said and for which repeat value its consequences ran.
constexpr uint32_t kDialogueTestRecord = 3101;         // records (op0, the dialogue value)
constexpr uint32_t kDialogueTestPush = 3102;           // pushes a pending screen of kind op0

constexpr int32_t kDialoguePartner = 7;
constexpr int32_t kDialoguePlayer = 2;
constexpr int32_t kDialogueFactions = 4;

// Stands in front of the script fixture's executor and makes the engine's choices visible. It
// reads the value being tried from the game, so a game must be set before any statement runs, even
// one that is passed on.
class DialogueExecutor final : public script::OperationExecutor {
public:
    // Keeps a reference, so the next executor has to outlive this one.
    explicit DialogueExecutor(script::OperationExecutor& next) : m_next(next) {}
    script::OperationResult run_operation(const script::Statement& statement, int64_t* locals, int32_t trigger_code,
                                          bool bypass_hook) override
    {
        const int32_t value = game()->dialogue_value;
        switch (statement.opcode()) {
        case kDialogueTestPassForValues:
            // Shifting the mask by the value picks its bit: 0b1101 passes for 0, 2 and 3 and fails
            // for 1. The value must stay below 64, the width of the operand.
            return ((statement.operands[0] >> value) & 1) != 0 ? script::OperationResult::kTrue
                                                               : script::OperationResult::kFalse;
        case kDialogueTestRecord:
            records.emplace_back(static_cast<int32_t>(statement.operands[0]), value);
            return script::OperationResult::kTrue;
        case kDialogueTestPush:
            game()->push_pending_screen(static_cast<int32_t>(statement.operands[0]), 0);
            return script::OperationResult::kTrue;
        default:
            return m_next.run_operation(statement, locals, trigger_code, bypass_hook);
        }
    }
    // Kept in the order the consequences ran, which the tests on chains of lines rely on.
    std::vector<std::pair<int32_t, int32_t>> records;

private:
    script::OperationExecutor& m_next;
};

// One sentence before it is turned into file text. Input is the token at which it can be said and
// output the token it leads to; the blocks are empty unless given.
struct SentenceSource {
    const char* id;
    uint32_t word;
    int32_t input;
    int32_t output;
    const char* text;
    std::vector<test_support::TestStatement> conditions = {};
    std::vector<test_support::TestStatement> consequences = {};
};

// Writes the header and count, then per sentence its id, word and input token, the conditions, the
// text with its output token, and the consequences. The order is what the reader expects, so a
// change here must match it. The text shares a line with a number, which is why its blanks are
// written as underscores.
std::string sentences_text(const std::vector<SentenceSource>& sentences, int32_t version = 1)
{
    std::string text = "dialogsfile version " + std::to_string(version) + "\n" + std::to_string(sentences.size()) +
                       "\n";
    for (const SentenceSource& s : sentences) {
        text += std::string(s.id) + " " + std::to_string(s.word) + " " + std::to_string(s.input) + "\n" +
                script::block_text(s.conditions) + s.text + " " + std::to_string(s.output) + "\n" +
                script::block_text(s.consequences);
        // From version 2 on, a sentence ends with one more line for its voice-over.
        if (version > 1)
            text += "NO_VOICEOVER\n";
    }
    return text;
}

// Said (the consequences record the mark) or passing for the values in the mask.
test_support::TestStatement record(int32_t mark) { return {kDialogueTestRecord, {mark}}; }
// Mask 0 fails for every value. Mask 1 passes for value 0, which is what a sentence without a
// repeat runs with.
test_support::TestStatement pass_for(int64_t mask) { return {kDialogueTestPassForValues, {mask}}; }

constexpr uint32_t kAnyone = kSentenceAnyPartner;
// Player lines also carry the any-partner bit, so they are offered whoever the partner is.
constexpr uint32_t kPlayer = kSentencePlayerLine | kSentenceAnyPartner;

// Sets up a small game around the one global dialogue state. A test writes sentences as text,
// reads them through the engine's reader, then starts a conversation and inspects the state.
class DialogueStateTest : public CampaignRecordTest {
protected:
    void SetUp() override
    {
        CampaignRecordTest::SetUp();
        // After the script fixture installed its executor, which this one passes the rest to.
        m_executor_guard.emplace(script::operation_executor_seam(), &m_dialogue_executor);
        set_game(std::make_unique<Game>());
        game()->player_troop = kDialoguePlayer;
        // Four factions make a repeat over factions try the values 0 to 3.
        game()->factions.resize(kDialogueFactions);
    }
    void TearDown() override
    {
        // The dialogue state is global and outlives the test, so its sentences and conversation
        // are emptied before the game goes.
        dialogue_state().clear_sentences();
        dialogue_state().clear_conversation();
        set_game(nullptr);
        // Takes this test's executor out before the base fixture removes its own, the reverse of
        // the order in SetUp.
        m_executor_guard.reset();
        CampaignRecordTest::TearDown();
    }
    // Returns the number of sentences read, or -1 when the file is refused. A second call replaces
    // the earlier sentences, which lets tests read a new file per case.
    int32_t read(const std::vector<SentenceSource>& sentences, int32_t version = 1)
    {
        core::TextFileReader reader;
        open_text(reader, sentences_text(sentences, version));
        // The header comes first in the file, so it must be consumed before the sentences are
        // read.
        const int32_t read_version = script::read_file_header(reader);
        return dialogue_state().read_sentences(reader, read_version);
    }
    static DialogueState& state() { return dialogue_state(); }

    // The base fixture's executor is built before this member, so the reference to it is good from
    // the start.
    DialogueExecutor m_dialogue_executor{m_executor};
    // Optional, so that SetUp can install it late and TearDown can remove it at a fixed point
    // instead of at destruction.
    std::optional<test_support::SeamGuard<script::OperationExecutor>> m_executor_guard;
};

// The search starts at token 0 and goes down the file. Sentence 0 waits for token 1, sentence 1
// wants troop 8 and sentence 2 fails its condition, so sentence 3 is said. Sentence 4 would fit
// too but comes later.
TEST_F(DialogueStateTest, TheFirstFittingSentenceInTheFileIsThePartnersLine)
{
    ASSERT_EQ(read({
                  {"dlga_other_token", kAnyone, 1, 9, "Wrong_token.", {}, {record(1)}},
                  {"dlga_other_troop", kDialoguePartner + 1, 0, 9, "Wrong_troop.", {}, {record(2)}},
                  {"dlga_failing", kAnyone, 0, 9, "Failing.", {pass_for(0)}, {record(3)}},
                  {"dlga_first", kDialoguePartner, 0, 4, "The_first_fitting_line.", {pass_for(1)}, {record(4)}},
                  {"dlga_second", kAnyone, 0, 5, "Also_fits.", {}, {record(5)}},
              }),
              5);
    EXPECT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1);
    EXPECT_EQ(state().current_sentence, 3);
    EXPECT_EQ(state().current_token, 4);
    EXPECT_EQ(std::string(state().current_text().c_str()), "The first fitting line.");
    // The single record shows that neither the rejected sentences nor the later fitting one ran
    // their consequences.
    EXPECT_EQ(m_dialogue_executor.records, (std::vector<std::pair<int32_t, int32_t>>{{4, 0}}));
    EXPECT_EQ(state().started_on_map, 1);
    EXPECT_EQ(state().partner_party, -1);
    EXPECT_EQ(state().partner_troop, kDialoguePartner);
    EXPECT_EQ(state().current_speaker(), kDialoguePartner);
}

// With the template bit set, the number in the word is compared with the template of the partner's
// party, not with the troop. Troop 7 therefore fails as a template, since the party has template
// 3. The any-partner mark wins over the template bit.
TEST_F(DialogueStateTest, APartnerWordFitsAnyoneItsTroopOrItsPartysTemplate)
{
    const int32_t party = game()->parties.create_party();
    game()->get_party(party)->party_template = 3;
    struct Case {
        const char* what;
        uint32_t word;
        int32_t partner_party;
        bool fits;
    };
    const Case cases[] = {
        {"anyone", kAnyone, -1, true},
        {"anyone, with the template bit", kAnyone | kSentenceForTemplate, -1, true},
        {"its troop", kDialoguePartner, -1, true},
        {"another troop", kDialoguePartner + 1, -1, false},
        {"its party's template", kSentenceForTemplate | 3, party, true},
        {"another template", kSentenceForTemplate | 4, party, false},
        {"a template without a partner party", kSentenceForTemplate | 3, -1, false},
        {"a troop's number as a template", kSentenceForTemplate | kDialoguePartner, party, false},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read({{"dlga_case", c.word, 0, 1, "Said."}}), 1) << c.what;
        EXPECT_EQ(state().start(kDialoguePartner, -1, c.partner_party, 0, true), c.fits ? 1 : 0) << c.what;
        // A failed start leaves -1, even though an earlier case may have left sentence 0 as the
        // current one.
        EXPECT_EQ(state().current_sentence, c.fits ? 0 : -1) << c.what;
    }
}

// The condition is tried for factions 0 to 3 and passes for 0, 2 and 3. Those three choices and
// the plain goodbye make 4, in file order.
TEST_F(DialogueStateTest, ARepeatOverFactionsAddsOneChoicePerPassingValueAndSaysTheChosenOnesValue)
{
    const uint32_t repeat_factions = kPlayer | (kRepeatFactions << kSentenceRepeatShift);
    ASSERT_EQ(read({
                  {"dlga_greeting", kAnyone, 0, 1, "Hello."},
                  {"dlga_ask_faction", repeat_factions, 1, 2, "About_a_faction.", {pass_for(0b1101)}, {record(7)}},
                  {"dlga_bye", kPlayer, 1, 6, "Bye."},
              }),
              3);
    ASSERT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1);
    ASSERT_EQ(state().collect_player_choices(), 4);
    std::vector<int32_t> values;
    for (int32_t k = 0; k < state().choice_count(); ++k)
        values.push_back(state().choice(k)->repeat_value);
    EXPECT_EQ(values, (std::vector<int32_t>{0, 2, 3, 0}));
    EXPECT_EQ(state().choice(3)->sentence, 2);
    EXPECT_EQ(std::string(state().choice_text(1).c_str()), "About a faction.");
    state().select(1);
    // Collecting the choices tried other values after 2, so the chosen value has to be set again
    // before the consequences run; the record would otherwise hold a different number.
    EXPECT_EQ(m_dialogue_executor.records, (std::vector<std::pair<int32_t, int32_t>>{{7, 2}}));
    EXPECT_EQ(state().current_repeat_value, 2);
    EXPECT_EQ(state().current_token, 2);
}

// The sentence has no condition to fail, so offering nothing must come from the empty list. A line
// without a repeat would have been offered once.
TEST_F(DialogueStateTest, ARepeatOverAnEmptyFactionListOffersNothing)
{
    game()->factions.clear();
    const uint32_t repeat_factions = kPlayer | (kRepeatFactions << kSentenceRepeatShift);
    ASSERT_EQ(read({{"dlga_ask_faction", repeat_factions, 0, 2, "About_a_faction.", {}, {}}}), 1);
    // No conversation is started here, so the token is set by hand.
    state().current_token = 0;
    EXPECT_EQ(state().collect_player_choices(), 0);
}

// The file lists the chain backwards, so the order 1, 2, 3 can come only from following the tokens
// 0 to 1 to 2 to 3. One call to start runs the whole chain.
TEST_F(DialogueStateTest, AChainOfPassThroughLinesRunsEveryConsequenceInOrderAndShowsTheLastLine)
{
    const uint32_t through = kAnyone | kSentencePassThrough;
    ASSERT_EQ(read({
                  {"dlga_third", kAnyone, 2, 3, "The_line_shown.", {}, {record(3)}},
                  {"dlga_second", through, 1, 2, "Passed_again.", {}, {record(2)}},
                  {"dlga_first", through, 0, 1, "Passed.", {}, {record(1)}},
              }),
              3);
    EXPECT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1);
    EXPECT_EQ(m_dialogue_executor.records, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 0}, {3, 0}}));
    EXPECT_EQ(std::string(state().current_text().c_str()), "The line shown.");
    EXPECT_EQ(state().current_token, 3);
}

// At token 1 the only choice is a pass-through line. It is said for the player, which moves to
// token 2, and the two answers there become the choices.
TEST_F(DialogueStateTest, APassThroughFirstPlayerLineIsSaidAndTheChoicesCollectedAgain)
{
    ASSERT_EQ(read({
                  {"dlga_hello", kAnyone, 0, 1, "Hello."},
                  {"dlga_player_through", kPlayer | kSentencePassThrough, 1, 2, "Hm.", {}, {record(1)}},
                  {"dlga_player_a", kPlayer, 2, 6, "First_answer."},
                  {"dlga_player_b", kPlayer, 2, 6, "Second_answer."},
              }),
              4);
    ASSERT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1);
    EXPECT_EQ(state().collect_player_choices(), 2);
    // The mark appears once: collecting says the line itself, without a call to select.
    EXPECT_EQ(m_dialogue_executor.records, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}}));
    EXPECT_EQ(std::string(state().choice_text(0).c_str()), "First answer.");
    EXPECT_EQ(std::string(state().choice_text(1).c_str()), "Second answer.");
}

// Screen 18 is waiting before the line is said, and the consequence adds screen 2. Clearing
// afterwards would leave no screen, and not clearing would leave two.
TEST_F(DialogueStateTest, SayingALineClearsThePendingScreensBeforeItsConsequencesRun)
{
    ASSERT_EQ(read({{"dlga_trade", kAnyone, 0, 1, "Let_us_trade.", {}, {{kDialogueTestPush, {2}}}}}), 1);
    game()->push_pending_screen(18, 0);
    ASSERT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1);
    ASSERT_EQ(game()->screen_stack.size(), 1u);
    EXPECT_EQ(game()->screen_stack.back().kind, 2);
}

// Each case removes the reason that won before it, which gives the order: player line, override,
// the line's own troop, partner. The first case carries both an override and an own troop, and the
// player still speaks.
TEST_F(DialogueStateTest, TheSpeakerIsThePlayerAnOverrideTheLinesOwnTroopOrThePartner)
{
    constexpr int32_t kOwnSpeaker = 11;
    constexpr int32_t kOverride = 12;
    struct Case {
        const char* what;
        uint32_t word;
        int32_t override_troop;
        int32_t speaker;
    };
    const Case cases[] = {
        {"a player line", kPlayer | (kOwnSpeaker << kSentenceSpeakerShift), kOverride, kDialoguePlayer},
        {"an override", kAnyone | (kOwnSpeaker << kSentenceSpeakerShift), kOverride, kOverride},
        {"the line's own troop", kAnyone | (kOwnSpeaker << kSentenceSpeakerShift), -1, kOwnSpeaker},
        {"the partner", kAnyone, -1, kDialoguePartner},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(read({{"dlga_case", c.word, 0, 1, "Said."}}), 1) << c.what;
        ASSERT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1) << c.what;
        // Set after the start, so the value is in place when the speaker is asked for. This is
        // shared state outside the test; the last case leaves it at -1, which means no override.
        dialogue_speaker_override_troop() = c.override_troop;
        EXPECT_EQ(state().speaker_troop(), c.speaker) << c.what;
    }
}

// A translation is found by the sentence's id and replaces the text stored in the file. Reading
// both versions gives the same result, although version 2 has an extra line per sentence.
TEST_F(DialogueStateTest, TheFileFormsReadTheirVersionsNamesAndTexts)
{
    use_language("dlga_translated|A translated line.\n");
    for (const int32_t version : {1, 2}) {
        ASSERT_EQ(read({{"dlga_plain", kAnyone, 0, 1, "Under_scored_words."},
                        {"dlga_translated", kPlayer, 1, 6, "Stored_text."}},
                       version),
                  2)
            << version;
        const Sentence& plain = *state().sentence(0);
        EXPECT_EQ(std::string(plain.text.c_str()), "Under scored words.") << version;
        EXPECT_EQ(std::string(plain.conditions.name.c_str()), "Sentence [0] dlga_plain Conditions") << version;
        // The second sentence is checked on purpose: if the first one's voice-over line were left
        // unread, this sentence would be read from the wrong place.
        EXPECT_EQ(std::string(state().sentence(1)->consequences.name.c_str()),
                  "Sentence [1] dlga_translated Consequences")
            << version;
        EXPECT_EQ(state().sentence(1)->output_token, 6) << version;
        ASSERT_EQ(state().start(kDialoguePartner, -1, -1, 0, true), 1) << version;
        ASSERT_EQ(state().collect_player_choices(), 1) << version;
        EXPECT_EQ(std::string(state().choice_text(0).c_str()), "A translated line.") << version;
    }
}

// A good file is read first, so the count of 0 at the end shows that a refused file also drops the
// sentences read before it.
TEST_F(DialogueStateTest, ANegativeSentenceCountRefusesTheFileByName)
{
    ASSERT_EQ(read({{"dlga_plain", kAnyone, 0, 1, "Said."}}), 1);
    // Starts an empty log, so the single warning counted below belongs to the refused file.
    clear_log();
    core::TextFileReader reader;
    open_text(reader, "dialogsfile version 1\n-2\n");
    script::read_file_header(reader);
    EXPECT_EQ(state().read_sentences(reader, 1), -1);
    EXPECT_EQ(state().sentence_count(), 0);
    ASSERT_EQ(log_lines().size(), 1u);
    const std::string& warning = log_lines()[0];
    // A result of 0 means the warning begins with this text. The rest of the file's name is left
    // open, and the next check picks up from its ending.
    EXPECT_EQ(warning.rfind("WARNING: module_", 0), 0u) << warning;
    EXPECT_NE(warning.find(".txt: sentence count -2 is negative; the file is refused"), std::string::npos)
        << log_lines()[0];
}

// The first line fills choices 0 to 999 and the second has room for 24 more, with values 0 to 23.
// That puts the last choice at index 1023 and leaves 76 of the hundred values out.
TEST_F(DialogueStateTest, APlayerSearchKeepsTheFirstOfMoreThanTheChoicesItHasRoomFor)
{
    const uint32_t repeat_thousand = kPlayer | (kRepeatThousand << kSentenceRepeatShift);
    const uint32_t repeat_hundred = kPlayer | (kRepeatHundred << kSentenceRepeatShift);
    ASSERT_EQ(read({{"dlga_thousand", repeat_thousand, 0, 1, "A_number."},
                    {"dlga_hundred", repeat_hundred, 0, 1, "Another_number.", {}, {}}}),
              2);
    state().current_token = 0;
    ASSERT_EQ(state().collect_player_choices(), kMaxDialogueChoices);
    EXPECT_EQ(state().choice(0)->repeat_value, 0);
    EXPECT_EQ(state().choice(999)->sentence, 0);
    EXPECT_EQ(state().choice(999)->repeat_value, 999);
    EXPECT_EQ(state().choice(1000)->sentence, 1);
    EXPECT_EQ(state().choice(kMaxDialogueChoices - 1)->repeat_value, 23);
    // Asking one past the last choice gives null instead of reading beyond the list.
    EXPECT_EQ(state().choice(kMaxDialogueChoices), nullptr);
}

}  // namespace
}  // namespace zyn::campaign
