// The campaign's game menus and the conversation's sentences: records whose
// bodies hold statement blocks, each opened by its own keyword line and
// closed by "end".

#include <cstdint>
#include <limits>

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

// Held in 64 bits, so that read_token can compare the number it has read before anything narrows
// it.
constexpr int64_t kMenuInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kMenuInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kMenuUint32Max = std::numeric_limits<uint32_t>::max();
// A text the engine shows nowhere when a record gives none: the reader still wants a word.
constexpr const char* kMenuNoDoorText = ".";

// "<keyword>" on a line of its own, its statements, "end": the block's text.
bool compile_keyword_block(SourceCursor& cursor, const ModuleNames& names, const SourceLine& opened,
                           const std::string& what, std::string& block)
{
    if (opened.tokens.size() != 1)
        return cursor.fail(opened.line, "'" + opened.tokens[0].text + "' stands alone on its line");
    // The caller's string arrives holding the default "0\n". Clearing it keeps that default, or an
    // earlier block under the same keyword, from staying in front of the new text, so the last
    // block given wins.
    block.clear();
    // compile_block is told to stop at "end", and take_end then deals with that closing line. It
    // runs only when the statements compiled, and gets the opening line's number as well.
    return compile_block(cursor, names, {"end"}, what, block) && take_end(cursor, what, opened.line);
}

// Reads one option as a record nested in a menu, with its own body and its own "end", and appends
// the result to text. compile_menus passes the same string for each option, so options keep their
// source order.
bool read_menu_option(SourceCursor& cursor, const ModuleNames& names, const SourceLine& head, std::string& text)
{
    std::string id, option_text;
    if (!read_record_head(cursor, head, "option", id, option_text))
        return false;
    // An option may leave out any of the three. The defaults stand in their places, so the output
    // has the same sequence of parts for each option.
    std::string conditions = "0\n", consequences = "0\n", door = kMenuNoDoorText;
    const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
        cursor.take();
        known = true;
        const std::string& key = line.tokens[0].text;
        if (key == "conditions")
            return compile_keyword_block(cursor, names, line, "the conditions of " + id, conditions);
        if (key == "consequences")
            return compile_keyword_block(cursor, names, line, "the consequences of " + id, consequences);
        if (key == "door")
            return expect_tokens(cursor, line, 2, "door \"<text>\"") && read_text(cursor, line, 1, door);
        known = false;
        return false;
    });
    if (!read)
        return false;
    // The conditions go before the option's text and the consequences after it, whatever order the
    // source used. No newline is added after either block, since the block text is expected to
    // bring its own, as the "0\n" default does.
    text += id + "\n" + conditions + option_text + "\n" + consequences + door + "\n";
    return true;
}

// A sentence's partner: "anyone", a troop, or "template <pt_x>".
bool read_partner(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, uint32_t& word)
{
    // The partner takes the low twelve bits of the sentence word, and all twelve set means anyone.
    // The template mark is bit 17, outside that range, so it can be combined with an index.
    constexpr uint32_t kAnyone = 0xFFF;
    constexpr uint32_t kForTemplate = 0x20000;
    // Only the bare word counts as the keyword; a quoted "anyone" goes on to be looked up as a
    // name.
    if (line.tokens.size() == 2 && !line.tokens[1].quoted && line.tokens[1].text == "anyone") {
        word |= kAnyone;
        return true;
    }
    // The keyword needs a name after it. With two tokens, "partner template" is taken as a troop
    // called template.
    const bool for_template = line.tokens.size() == 3 && line.tokens[1].text == "template";
    const size_t at = for_template ? 2 : 1;
    if (!for_template && !expect_tokens(cursor, line, 2, "partner anyone | <trp_x> | template <pt_x>"))
        return false;
    std::string name;
    if (!read_word(cursor, line, at, name))
        return false;
    const std::optional<int64_t> index = names.find_index(for_template ? RecordKind::party_template : RecordKind::troop,
                                                          name);
    // An index of 0xFFF would read back as anyone, and a larger one would spill into the repeat
    // bits, so 4094 is the highest accepted.
    if (!index || *index >= static_cast<int64_t>(kAnyone))
        return cursor.fail(line.line, "'" + name + "' is no " + (for_template ? "party template" : "troop") +
                                          " a sentence can name");
    // Party template 5 gives 0x20005, while troop 5 gives 0x00005.
    word |= static_cast<uint32_t>(*index) | (for_template ? kForTemplate : 0u);
    return true;
}

// Stores the repeat kind from bit 12 upwards as its place in the table plus one, which leaves 0 to
// mean that the sentence does not repeat. "factions" gives 0x1000 and "thousand" gives 0x5000.
bool read_repeat(SourceCursor& cursor, const SourceLine& line, uint32_t& word)
{
    // The order is part of the output format: moving a name changes the number written for it. The
    // field has room for fifteen kinds, since a sixteenth would set bit 16, the player mark.
    static constexpr const char* kRepeatKinds[] = {"factions", "parties", "troops", "hundred", "thousand"};
    constexpr int32_t kRepeatShift = 12;
    if (!expect_tokens(cursor, line, 2, "repeat factions | parties | troops | hundred | thousand"))
        return false;
    for (uint32_t kind = 0; kind < std::size(kRepeatKinds); ++kind) {
        if (line.tokens[1].text == kRepeatKinds[kind]) {
            word |= (kind + 1) << kRepeatShift;
            return true;
        }
    }
    return cursor.fail(line.line, "'" + line.tokens[1].text + "' is no repeat kind");
}

// Puts the speaking troop's index in the top twelve bits of the word, so troop 3 adds 0x300000.
bool read_speaker(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, uint32_t& word)
{
    constexpr int32_t kSpeakerShift = 20;
    constexpr int64_t kSpeakerLimit = 1 << 12;
    std::string name;
    if (!expect_tokens(cursor, line, 2, "speaker <trp_x>") || !read_word(cursor, line, 1, name))
        return false;
    const std::optional<int64_t> index = names.find_index(RecordKind::troop, name);
    // Index 0 is refused because it would leave the bits as they are when no speaker is given. The
    // upper limit of 4095 is the largest index that fits in the twelve bits left above bit 19.
    if (!index || *index <= 0 || *index >= kSpeakerLimit)
        return cursor.fail(line.line, "'" + name + "' is no troop that can speak a line");
    word |= static_cast<uint32_t>(*index) << kSpeakerShift;
    return true;
}

// Used for both "from" and "to". Negative numbers are allowed, and the two ends of the signed
// 32-bit range are themselves accepted.
bool read_token(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, int64_t& token)
{
    if (!read_single_integer(cursor, line, names, token))
        return false;
    if (token < kMenuInt32Min || token > kMenuInt32Max)
        return cursor.fail(line.line, "a dialogue token is a 32-bit number");
    return true;
}

}  // namespace

// menu <id> "<text>"
//     flags <number>              (64 bits: the low word flags, the high word the text colour)
//     mesh <name>                 (none by default)
//     operations ... end
//     option <id> "<text>"
//         conditions ... end
//         consequences ... end
//         door "<text>"
//     end
// end
bool compile_menus(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "menu", "menusfile version 1\n", text, [&](const SourceLine& head, std::string& records) {
            // Options gather in a string of their own because their count has to be written ahead
            // of them, and it is known only once the body has ended.
            std::string id, menu_text, mesh = "none", operations = "0\n", options;
            int64_t flags = 0;
            int32_t option_count = 0;
            if (!read_record_head(cursor, head, "menu", id, menu_text))
                return false;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                known = true;
                const std::string& key = line.tokens[0].text;
                // Handled before the shared cursor.take() below, since this branch takes the line
                // itself and hands it to read_menu_option as the option's head. Taking it in both
                // places would swallow the line after it.
                if (key == "option") {
                    ++option_count;
                    return read_menu_option(cursor, names, cursor.take(), options);
                }
                cursor.take();
                if (key == "flags") {
                    if (!read_single_integer(cursor, line, names, flags))
                        return false;
                    // For flags of zero or more the left side is already true and fail is not
                    // called. The negative case reports the error and returns what fail returns.
                    return flags >= 0 || cursor.fail(line.line, "menu flags are a word of 64 bits, not negative");
                }
                if (key == "mesh")
                    return expect_tokens(cursor, line, 2, "mesh <name>") && read_word(cursor, line, 1, mesh);
                if (key == "operations")
                    return compile_keyword_block(cursor, names, line, "the operations of " + id, operations);
                known = false;
                return false;
            });
            if (!read)
                return false;
            records += id + " " + std::to_string(static_cast<uint64_t>(flags)) + " " + menu_text + " " + mesh + "\n" +
                       operations + std::to_string(option_count) + "\n" + options;
            return true;
        });
}

// sentence <id>
//     partner anyone | <trp_x> | template <pt_x>
//     player                      (the player says it)
//     repeat factions | parties | troops | hundred | thousand
//     pass_through                (said, and the conversation moves on at once)
//     wide                        (its choice may take more than one line)
//     speaker <trp_x>             (says it in the partner's place)
//     from <token>
//     to <token>
//     text "<line>"
//     conditions ... end
//     consequences ... end
// end
bool compile_conversation(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    // These marks fill the gaps between the other fields of the word: partner in bits 0 to 11,
    // repeat in 12 to 15, player 16, template 17, pass_through 18, wide 19, speaker 20 to 31. A
    // new mark has to avoid all of them.
    constexpr uint32_t kPlayerLine = 0x10000;
    constexpr uint32_t kPassThrough = 0x40000;
    constexpr uint32_t kWideLine = 0x80000;
    return compile_record_file(
        cursor, "sentence", "dialogsfile version 1\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, line_text, conditions = "0\n", consequences = "0\n";
            uint32_t word = 0;
            // Kept apart from the word because the word cannot tell: the troop with index 0 leaves
            // the partner bits at zero, just as a missing partner line does.
            bool partner_given = false;
            // A sentence that leaves out "from" or "to" is written with token 0 in that place.
            int64_t from = 0, to = 0;
            if (!expect_tokens(cursor, head, 2, "sentence <id>") || !read_word(cursor, head, 1, id))
                return false;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                const std::string& key = line.tokens[0].text;
                if (key == "partner") {
                    partner_given = true;
                    return read_partner(cursor, line, names, word);
                }
                if (key == "player" || key == "pass_through" || key == "wide") {
                    if (!expect_tokens(cursor, line, 1, key.c_str()))
                        return false;
                    // The condition above lets in only three keys, so the last branch stands for
                    // "wide". A further keyword added there needs its own branch here, or it would
                    // set the wide bit.
                    word |= key == "player" ? kPlayerLine : key == "pass_through" ? kPassThrough : kWideLine;
                    return true;
                }
                if (key == "repeat")
                    return read_repeat(cursor, line, word);
                if (key == "speaker")
                    return read_speaker(cursor, line, names, word);
                if (key == "from")
                    return read_token(cursor, line, names, from);
                if (key == "to")
                    return read_token(cursor, line, names, to);
                if (key == "text")
                    return expect_tokens(cursor, line, 2, "text \"<line>\"") && read_text(cursor, line, 1, line_text);
                if (key == "conditions")
                    return compile_keyword_block(cursor, names, line, "the conditions of " + id, conditions);
                if (key == "consequences")
                    return compile_keyword_block(cursor, names, line, "the consequences of " + id, consequences);
                known = false;
                return false;
            });
            if (!read)
                return false;
            // This and the text check wait until the body is complete, as the lines may come in
            // any order. They report the sentence's opening line, there being no line of the body
            // to point at.
            if (!partner_given)
                return cursor.fail(head.line, "the sentence '" + id + "' names no partner");
            if (line_text.empty())
                return cursor.fail(head.line, "the sentence '" + id + "' has no text");
            // The word is written in decimal: "partner anyone" with "player" is 0x10FFF, printed
            // as 69631, and "repeat troops" added to it makes 0x13FFF, printed as 81919. The
            // "from" token stands before the conditions and "to" after the text.
            records += id + " " + std::to_string(word) + " " + std::to_string(from) + "\n" + conditions + line_text +
                       " " + std::to_string(to) + "\n" + consequences;
            return true;
        });
}

}  // namespace zyn::module_writer
