#pragma once
// The dialogue engine: the module's sentences (conversation.txt) and the one
// conversation that runs at a time. A conversation walks a graph of integer
// state tokens: a sentence may be said in its input token, fits a partner by
// its partner word, is offered when its conditions hold, runs its
// consequences when said and leaves the conversation in its output token.
// The partner says the first fitting sentence in file order; the player
// chooses among every fitting player line. Main thread only.
//
// conversation.txt: <word> <word> <version> <count N>, then N sentences:
//   <id> <partner word> <input token> <conditions block> <text>
//   <output token> <consequences block> [<word>, read and ignored, version > 1]

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/text/engine_string.h"
#include "script/interpreter/statement_block.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::campaign {

// The partner word of a sentence.
constexpr uint32_t kSentencePartnerMask = 0xFFF;  // a troop, or a party template with kSentenceForTemplate
constexpr uint32_t kSentenceAnyPartner = 0xFFF;   // the sentence fits every partner
constexpr int32_t kSentenceRepeatShift = 12;      // bits 12-15: the repeat kind
constexpr uint32_t kSentenceRepeatMask = 0xF;
constexpr uint32_t kSentencePlayerLine = 0x10000;   // the player says it
constexpr uint32_t kSentenceForTemplate = 0x20000;  // the partner bits name a party template
constexpr uint32_t kSentencePassThrough = 0x40000;  // said, and the conversation moves on at once
constexpr uint32_t kSentenceWideLine = 0x80000;     // its choice button may spread over more lines
constexpr int32_t kSentenceSpeakerShift = 20;       // bits 20-31: the troop that says it instead

// What a sentence repeats over: one choice per value whose conditions hold.
constexpr uint32_t kRepeatFactions = 1;
constexpr uint32_t kRepeatParties = 2;
constexpr uint32_t kRepeatTroops = 3;
constexpr uint32_t kRepeatHundred = 4;   // 0-99
constexpr uint32_t kRepeatThousand = 5;  // 0-999

// The trigger codes the engine runs sentence blocks with.
constexpr int32_t kSentenceConditionsContext = 2;
constexpr int32_t kSentenceConsequencesContext = 4;

// The token that ends a conversation.
constexpr int32_t kConversationEndToken = 6;

constexpr int32_t kMaxDialogueChoices = 1024;

struct Sentence {
    core::EngineString text;  // underscores as blanks
    core::EngineString id;    // its translation's key
    uint32_t partner_word = 0;
    int32_t input_token = 0;
    script::StatementBlock conditions;    // "Sentence [i] <id> Conditions"
    script::StatementBlock consequences;  // "Sentence [i] <id> Consequences"
    int32_t output_token = 0;

    void read(core::TextFileReader& reader, int32_t version, int32_t index);
};

struct DialogueChoice {
    int32_t sentence = -1;
    int32_t repeat_value = 0;  // the value its conditions passed with; 0 without a repeat
    uint32_t flags = 0;        // the sentence's partner word
    core::EngineString text;   // translated, its tokens substituted as the conditions left them
};

class DialogueState {
public:
    // Reads the count and the sentences (the header is the caller's),
    // replacing the table. A negative count refuses the file with one
    // warning naming it (the table left empty) and answers -1; otherwise
    // the count read.
    int32_t read_sentences(core::TextFileReader& reader, int32_t version);
    void clear_sentences();

    // Starts a conversation with the troop (the agent -1 outside a mission,
    // the party -1 for none) in the token, and makes the partner say its
    // first line. Answers how many lines the partner's last search found.
    int32_t start(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map);
    // The partner's line after the player's. Answers as start does.
    int32_t continue_partner();
    // The player's lines in the current token (a pass-through first line is
    // said at once and the lines collected again); their count.
    int32_t collect_player_choices();
    // Says the player's choice k (ignored outside the collected choices).
    void select(int32_t choice);
    [[nodiscard]] core::EngineString choice_text(int32_t choice) const;
    [[nodiscard]] const DialogueChoice* choice(int32_t index) const;
    // The troop that says the current sentence.
    [[nodiscard]] int32_t speaker_troop() const;
    [[nodiscard]] const core::EngineString& current_text() const { return m_current_text; }
    // The troop that said the current text (-1 before any line): what the
    // note operations write beside the line while the next one is said.
    [[nodiscard]] int32_t current_speaker() const { return m_current_speaker; }

    [[nodiscard]] int32_t sentence_count() const { return static_cast<int32_t>(m_sentences.size()); }
    [[nodiscard]] const Sentence* sentence(int32_t index) const;
    [[nodiscard]] int32_t choice_count() const { return m_choice_count; }

    // Who the conversation is with, before and while it runs and after it
    // ends, until the next one or a new or loaded game: the scripts, the
    // conversation window and the game flow all read it here.
    void set_partner(int32_t troop, int32_t agent, int32_t party, bool on_map);
    // No conversation: no partner, no line, no overrides.
    void clear_conversation();

    int32_t current_token = 0;
    int32_t partner_troop = -1;
    int32_t partner_party = -1;            // -1 for none
    int32_t partner_agent = -1;            // -1 outside a mission
    int32_t speaking_agent_override = -1;  // a script's choice of the agent who speaks; every sentence clears it
    int32_t current_sentence = -1;
    int32_t current_repeat_value = 0;
    uint8_t started_on_map = 0;  // 1: begun by the game flow on the map; 0: with an agent in a scene

private:
    [[nodiscard]] bool matches(int32_t index, bool for_player) const;
    int32_t collect(std::vector<DialogueChoice>& out, int32_t max, bool for_player);
    // The steps of saying a found line: its consequences run, it becomes current.
    void say(const DialogueChoice& choice);
    void update_current_text();
    int32_t partner_turn();

    std::vector<std::unique_ptr<Sentence>> m_sentences;
    std::vector<DialogueChoice> m_choices = std::vector<DialogueChoice>(kMaxDialogueChoices);
    std::vector<DialogueChoice> m_partner_candidates = std::vector<DialogueChoice>(kMaxDialogueChoices);
    int32_t m_choice_count = 0;
    core::EngineString m_current_text;
    int32_t m_current_speaker = -1;
};

DialogueState& dialogue_state();
// A troop that says the partner's lines in the partner's place (-1 none);
// a script sets it, and saying any sentence clears it.
int32_t& dialogue_speaker_override_troop();

// <module_path>conversation.txt: the header, then the sentences. A missing
// file ends the program with "Unable to open file <path>".
int32_t load_dialogue_sentences(const core::EngineString& module_path);

}  // namespace zyn::campaign
