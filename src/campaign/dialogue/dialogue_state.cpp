/*
 * Runs a conversation by moving one integer token from sentence to sentence. Collecting walks the
 * sentences in file order, runs the conditions of those that match and copies the passing ones
 * into a candidate array; saying one moves the token, runs its consequences and sets the text and
 * speaker. Partner and player turns share these two steps, with separate arrays, limits and
 * filters. The repeat value is put into the game before either script block runs. Callers start a
 * conversation first, and a selection refers to the choices of the latest player collection.
 */
#include "campaign/dialogue/dialogue_state.h"

#include "campaign/game.h"
#include "campaign/loading/record_list_reading.h"
#include "campaign/parties/party.h"
#include "campaign/text_tokens.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "script/interpreter/script_interpreter.h"
#include "script/loading/module_file_frame.h"

namespace zyn::campaign {

namespace {

constexpr const char* kConversationFile = "conversation.txt";
constexpr int32_t kFirstVersionWithTrailingWord = 2;
constexpr int32_t kHundredValues = 100;
constexpr int32_t kThousandValues = 1000;

// The shown form of a sentence's text: its translation, else its own text,
// with the text tokens as the registers hold them now.
core::EngineString shown_sentence_text(const Sentence& sentence)
{
    const core::EngineString* translated = core::language_table().find_text(sentence.id);
    core::EngineString shown;
    substitute_text_tokens(shown, translated ? *translated : sentence.text, false);
    return shown;
}

bool run_block(script::StatementBlock& block, int32_t context)
{
    return script::run_statement_block(block, context, 0, 0, nullptr, nullptr);
}

void set_dialogue_value(int32_t value)
{
    if (Game* campaign = game())
        campaign->dialogue_value = value;
}

void clear_pending_screens()
{
    if (Game* campaign = game())
        campaign->screen_stack.clear();
}

// A sentence's repeat range: [first, end) stepping by `next`.
struct RepeatRange {
    // The defaults give one pass with value 0, so a sentence without a repeat goes through the
    // same loop as one with it.
    int32_t first = 0;
    int32_t end = 1;
    bool parties = false;  // steps to the next live party id
    bool skip = false;     // an empty range of a kind that needs one: the sentence is left out
};

RepeatRange repeat_range(uint32_t partner_word)
{
    RepeatRange range;
    const Game* campaign = game();
    // For example, the word 0x13005 gives repeat kind 3 (troops); its 0x10000 bit marks a player
    // line and its low bits name partner 5.
    switch ((partner_word >> kSentenceRepeatShift) & kSentenceRepeatMask) {
    case kRepeatFactions:
        range.end = campaign ? campaign->faction_count() : 0;
        break;
    case kRepeatParties:
        range.parties = true;
        range.first = campaign ? campaign->parties.first_id() : 0;
        range.end = campaign ? campaign->parties.ids_issued() : 0;
        break;
    case kRepeatTroops:
        range.end = campaign ? campaign->troop_count() : 0;
        break;
    case kRepeatHundred:
        return {0, kHundredValues, false, false};
    case kRepeatThousand:
        return {0, kThousandValues, false, false};
    default:
        return range;
    }
    // Without a game the faction, party and troop ranges are all 0 to 0, which counts as empty
    // here.
    range.skip = range.first >= range.end;
    return range;
}

}  // namespace

void Sentence::read(core::TextFileReader& reader, int32_t version, int32_t index)
{
    reader.read_string(id);
    reader.read_uint(partner_word);
    reader.read_int(input_token);
    script::read_statement_block(conditions, reader);
    conditions.name = core::EngineString::format("Sentence [%d] %s Conditions", index, id.c_str());
    reader.read_string(text);
    text.replace_all(core::EngineString("_"), core::EngineString(" "));
    reader.read_int(output_token);
    script::read_statement_block(consequences, reader);
    consequences.name = core::EngineString::format("Sentence [%d] %s Consequences", index, id.c_str());
    // The word has to be consumed even though it is unused, or it would be read as the next
    // sentence's id.
    if (version >= kFirstVersionWithTrailingWord) {
        core::EngineString ignored;
        reader.read_string(ignored);
    }
}

DialogueState& dialogue_state()
{
    static DialogueState state;
    return state;
}

int32_t& dialogue_speaker_override_troop()
{
    static int32_t troop = -1;
    return troop;
}

int32_t DialogueState::read_sentences(core::TextFileReader& reader, int32_t version)
{
    clear_sentences();
    return read_owned_records(reader, m_sentences, "sentence", [&reader, version](Sentence& sentence, int32_t index) {
        sentence.read(reader, version, index);
    });
}

// The choice count goes to zero with the table because the collected choices hold sentence
// indexes, which would mean other sentences after a reload.
void DialogueState::clear_sentences()
{
    m_sentences.clear();
    m_choice_count = 0;
}

// The table owns the sentence, so the pointer holds only until the sentences are cleared or read
// again. Null for an index out of range, including the -1 that stands for no current sentence.
const Sentence* DialogueState::sentence(int32_t index) const
{
    if (index < 0 || index >= sentence_count())
        return nullptr;
    return m_sentences[static_cast<size_t>(index)].get();
}

const DialogueChoice* DialogueState::choice(int32_t index) const
{
    if (index < 0 || index >= m_choice_count)
        return nullptr;
    return &m_choices[static_cast<size_t>(index)];
}

// Tests token and partner only; the conditions are left to collect. The index must be in range.
// The player's search demands the player-line bit, while the partner's search accepts a sentence
// with or without it.
bool DialogueState::matches(int32_t index, bool for_player) const
{
    const Sentence& candidate = *m_sentences[static_cast<size_t>(index)];
    if (candidate.input_token != current_token)
        return false;
    const uint32_t word = candidate.partner_word;
    if (for_player && (word & kSentencePlayerLine) == 0)
        return false;
    const int32_t partner = static_cast<int32_t>(word & kSentencePartnerMask);
    if ((word & kSentencePartnerMask) == kSentenceAnyPartner)
        return true;
    // The same low bits mean two things: 0x20003 fits a party made from template 3, while 0x3 fits
    // troop 3. A template sentence never fits when there is no partner party or it no longer
    // exists.
    if ((word & kSentenceForTemplate) != 0) {
        const Game* campaign = game();
        if (partner_party < 0 || !campaign || !campaign->party_exists(partner_party))
            return false;
        return campaign->get_party(partner_party)->party_template == partner;
    }
    return partner == partner_troop;
}

// The limit is checked between sentences, not between repeat values, so the result can exceed it:
// with a limit of 1, a sentence whose conditions pass for five factions yields 5. The output array
// therefore needs kMaxDialogueChoices slots whatever the limit.
int32_t DialogueState::collect(std::vector<DialogueChoice>& out, int32_t max, bool for_player)
{
    int32_t found = 0;
    for (int32_t i = 0; i < sentence_count() && found < max; ++i) {
        if (!matches(i, for_player))
            continue;
        Sentence& candidate = *m_sentences[static_cast<size_t>(i)];
        const RepeatRange range = repeat_range(candidate.partner_word);
        if (range.skip)
            continue;
        for (int32_t value = range.first; value < range.end;) {
            set_dialogue_value(value);
            // Every value's conditions run, even once the arrays are full.
            if (run_block(candidate.conditions, kSentenceConditionsContext) && found < kMaxDialogueChoices) {
                DialogueChoice& entry = out[static_cast<size_t>(found)];
                entry.sentence = i;
                entry.repeat_value = value;
                entry.flags = candidate.partner_word;
                // Built at once, since the conditions run for the next value may change the
                // registers the text tokens draw on.
                entry.text = shown_sentence_text(candidate);
                ++found;
            }
            // Live party ids can have gaps, so the next one comes from the party list; without a
            // game there is no way to advance and the loop ends.
            if (range.parties) {
                const Game* campaign = game();
                if (!campaign)
                    break;
                campaign->parties.next_id(value);
            } else {
                ++value;
            }
        }
    }
    return found;
}

// The order matters. Overrides are cleared before the consequences run, so one set by them lasts
// for this line, and text and speaker are worked out afterwards to reflect what they changed. An
// invalid sentence still clears the screens and overrides but leaves token and current line alone.
void DialogueState::say(const DialogueChoice& said)
{
    clear_pending_screens();
    speaking_agent_override = -1;
    dialogue_speaker_override_troop() = -1;
    Sentence* chosen = said.sentence >= 0 && said.sentence < sentence_count()
                           ? m_sentences[static_cast<size_t>(said.sentence)].get()
                           : nullptr;
    if (!chosen)
        return;
    current_token = chosen->output_token;
    current_sentence = said.sentence;
    current_repeat_value = said.repeat_value;
    set_dialogue_value(said.repeat_value);
    run_block(chosen->consequences, kSentenceConsequencesContext);
    update_current_text();
    m_current_speaker = speaker_troop();
}

void DialogueState::update_current_text()
{
    const Sentence* said = sentence(current_sentence);
    m_current_text = said ? shown_sentence_text(*said) : core::EngineString("Error");
}

// Says the first candidate and searches again from its output token while the said line is a
// pass-through. Zero means the last search found nothing, though pass-through lines may already
// have been said.
int32_t DialogueState::partner_turn()
{
    for (;;) {
        const int32_t found = collect(m_partner_candidates, 1, false);
        if (found == 0)
            return 0;
        // The candidate is copied: saying it may start the next search over the array.
        const DialogueChoice first = m_partner_candidates.front();
        say(first);
        if ((first.flags & kSentencePassThrough) == 0)
            return found;
    }
}

void DialogueState::set_partner(int32_t troop, int32_t agent, int32_t party, bool on_map)
{
    partner_troop = troop;
    partner_party = party;
    partner_agent = agent;
    started_on_map = on_map ? 1 : 0;
}

void DialogueState::clear_conversation()
{
    set_partner(-1, -1, -1, false);
    current_token = 0;
    current_sentence = -1;
    current_repeat_value = 0;
    speaking_agent_override = -1;
    dialogue_speaker_override_troop() = -1;
    m_choice_count = 0;
    m_current_text.clear();
    m_current_speaker = -1;
}

// Partner and token are set before the first search because matching reads both. The current
// sentence is reset, so it stays -1 if the partner finds nothing to say.
int32_t DialogueState::start(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map)
{
    set_partner(troop, agent, party, on_map);
    current_token = token;
    if (Game* campaign = game()) {
        campaign->screen_stack.clear();
        campaign->dialogue_values.show_relation = 0;
        for (core::EngineString& line : campaign->dialogue_texts)
            line = core::EngineString();
        campaign->dialogue_flag = 0;
    }
    current_sentence = -1;
    current_repeat_value = 0;
    speaking_agent_override = -1;
    m_choice_count = 0;
    return partner_turn();
}

int32_t DialogueState::continue_partner() { return partner_turn(); }

// Only the first line found is checked for pass-through; one further down is offered as an
// ordinary choice.
int32_t DialogueState::collect_player_choices()
{
    int32_t found = collect(m_choices, kMaxDialogueChoices, true);
    while (found > 0 && (m_choices.front().flags & kSentencePassThrough) != 0) {
        const DialogueChoice first = m_choices.front();
        say(first);
        found = collect(m_choices, kMaxDialogueChoices, true);
    }
    m_choice_count = found;
    return found;
}

void DialogueState::select(int32_t index)
{
    if (index < 0 || index >= m_choice_count)
        return;
    // Copied so that nothing the consequences do to the choice array can alter the line being
    // said. The partner's answer is a separate call.
    const DialogueChoice said = m_choices[static_cast<size_t>(index)];
    say(said);
}

core::EngineString DialogueState::choice_text(int32_t index) const
{
    const DialogueChoice* found = choice(index);
    return found ? found->text : core::EngineString();
}

// First match wins: a player line, then the script's override, then the troop in the word's top
// bits, then the partner. The word 0x500000 gives troop 5; zero there means no troop is named, so
// troop 0 cannot be chosen this way.
int32_t DialogueState::speaker_troop() const
{
    const Sentence* said = sentence(current_sentence);
    const uint32_t word = said ? said->partner_word : 0;
    if ((word & kSentencePlayerLine) != 0) {
        const Game* campaign = game();
        return campaign ? campaign->player_troop : 0;
    }
    if (dialogue_speaker_override_troop() >= 0)
        return dialogue_speaker_override_troop();
    if ((word >> kSentenceSpeakerShift) != 0)
        return static_cast<int32_t>(word >> kSentenceSpeakerShift);
    return partner_troop;
}

int32_t load_dialogue_sentences(const core::EngineString& module_path)
{
    core::TextFileReader reader;
    script::open_module_file(reader, module_path, kConversationFile);
    // The header comes first in the file and supplies the version that decides whether sentences
    // have a trailing word.
    const int32_t version = script::read_file_header(reader);
    return dialogue_state().read_sentences(reader, version);
}

}  // namespace zyn::campaign
