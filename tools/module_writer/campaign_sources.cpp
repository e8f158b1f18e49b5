// The campaign's factions, quests, party templates and parties.

#include <map>
#include <vector>

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

constexpr size_t kTemplateStacks = 6;  // every party template record lists six
constexpr int64_t kMaxPartyStacks = 512;

// A key with `count` values (numbers or ids), checked and kept as written
// numbers.
bool read_values(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, size_t first, size_t count,
                 std::vector<int64_t>& values)
{
    // The token count is not tested here: the callers check the line's length first and pass first
    // and count to fit. The vector ends up with exactly count entries, whatever it held before.
    values.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        if (!read_integer(cursor, line, first + i, names, values[i]))
            return false;
    }
    return true;
}

// Reads as many numbers as count says, not just two: the parties use it for one (bearing), two
// (the target points) and three (position). The line must have exactly count + 1 tokens, the key
// included, and values must have room for count floats. If a later number is bad, the earlier ones
// have already been stored.
bool read_real_pair(SourceCursor& cursor, const SourceLine& line, size_t count, float* values)
{
    if (!expect_tokens(cursor, line, count + 1,
                       (line.tokens[0].text + " takes " + std::to_string(count) + " real numbers").c_str()))
        return false;
    for (size_t i = 0; i < count; ++i) {
        if (!read_real(cursor, line, i + 1, values[i]))
            return false;
    }
    return true;
}

}  // namespace

// faction <id> "<name>"
//     flags <number>
//     colour <0xRRGGBB or 0xAARRGGBB>   (the reader makes the alpha 0xFF)
//     relation <fac_x> <-1..1>          (one line for each other faction; 0 when left out)
//     ranks "<name>" ...
// end
bool compile_factions(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    // Every faction's record lists one relation for each faction in names, so names has to hold
    // them all before this runs. That also lets a relation line name a faction defined further
    // down in the source.
    const int32_t faction_count = names.count(RecordKind::faction);
    return compile_record_file(
        cursor, "faction", "factionsfile version 1\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, name;
            if (!read_record_head(cursor, head, "faction", id, name))
                return false;
            int64_t flags = 0;
            int64_t colour = 0;
            // The entries start at 0, so a faction that is not mentioned, the record's own
            // included, is written as 0. A second line for the same faction replaces the first.
            std::vector<float> relations(static_cast<size_t>(faction_count), 0.0f);
            std::vector<std::string> ranks;
            // The callback answers in two parts. False with known set means the line has a key
            // from this record but failed, and the error has been reported; false with known
            // cleared means that the key does not belong here, and no error has been reported yet.
            // The other record bodies below follow the same rule.
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                const std::string& key = line.tokens[0].text;
                if (key == "flags")
                    return read_single_integer(cursor, line, names, flags);
                if (key == "colour")
                    return read_single_integer(cursor, line, names, colour);
                if (key == "relation") {
                    if (!expect_tokens(cursor, line, 3, "relation <fac_x> <value>"))
                        return false;
                    // What is tested is whether an index was found, not its value: index 0 is a
                    // valid faction.
                    const auto other = names.find_index(RecordKind::faction, line.tokens[1].text);
                    if (!other)
                        return cursor.fail(line.line, "unknown faction '" + line.tokens[1].text + "'");
                    return read_real(cursor, line, 2, relations[static_cast<size_t>(*other)]);
                }
                if (key == "ranks") {
                    // Names are added to the list, so several ranks lines join up in source order,
                    // and a line with the key alone adds none.
                    for (size_t i = 1; i < line.tokens.size(); ++i) {
                        std::string rank;
                        if (!read_text(cursor, line, i, rank))
                            return false;
                        ranks.push_back(rank);
                    }
                    return true;
                }
                known = false;
                return false;
            });
            if (!read)
                return false;
            // Flags and colour are written as unsigned 32-bit numbers in decimal: colour 0xFF8000
            // becomes 16744448, and flags of -1 become 4294967295.
            records += id + " " + name + " " + std::to_string(static_cast<uint32_t>(flags)) + " " +
                       std::to_string(static_cast<uint32_t>(colour));
            // The relations go out in faction order with no count before them, as their number is
            // the number of factions. The ranks vary from record to record, so their count comes
            // first.
            for (const float relation : relations)
                records += " " + format_real_fixed(relation);
            records += " " + std::to_string(ranks.size());
            for (const std::string& rank : ranks)
                records += " " + rank;
            records += "\n";
            return true;
        });
}

// quest <id> "<name>"
//     flags <number>
//     text "<text>"
// end
bool compile_quests(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "quest", "questsfile version 1\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, name;
            if (!read_record_head(cursor, head, "quest", id, name))
                return false;
            int64_t flags = 0;
            std::string quest_text;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                if (line.tokens[0].text == "flags")
                    return read_single_integer(cursor, line, names, flags);
                // The length is checked first, so read_text is called only when there is a token
                // to read. A repeated text line replaces the earlier text.
                if (line.tokens[0].text == "text")
                    return expect_tokens(cursor, line, 2, "text \"<text>\"") && read_text(cursor, line, 1, quest_text);
                known = false;
                return false;
            });
            if (!read)
                return false;
            // The text is the record's last field, and an empty one would leave the record a field
            // short. The error points to the quest's first line, since there may be no text line
            // to point to.
            if (quest_text.empty())
                return cursor.fail(head.line, "the quest '" + id + "' has no text");
            records += id + " " + name + " " + std::to_string(static_cast<uint32_t>(flags)) + " " + quest_text + "\n";
            return true;
        });
}

// info_page <id> "<name>"
//     text "<text>"
// end
bool compile_info_pages(SourceCursor& cursor, const ModuleNames&, std::string& text)
{
    // A page refers to no other record, so the names argument is not needed.
    return compile_record_file(
        cursor, "info_page", "infopagesfile version 1\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, name;
            if (!read_record_head(cursor, head, "info_page", id, name))
                return false;
            std::string page_text;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                // Here known is also part of the answer: another key clears it and the checks
                // after it are skipped, while a malformed text line leaves it set and returns
                // false.
                known = line.tokens[0].text == "text";
                return known && expect_tokens(cursor, line, 2, "text \"<text>\"") &&
                       read_text(cursor, line, 1, page_text);
            });
            if (!read)
                return false;
            if (page_text.empty())
                return cursor.fail(head.line, "the info page '" + id + "' has no text");
            records += id + " " + name + " " + page_text + "\n";
            return true;
        });
}

// party_template <id> "<name>"
//     flags <number>
//     menu <number>
//     faction <fac_x>
//     personality <number>
//     stack <trp_x> <minimum> <maximum> [<flags>]     (at most six)
// end
bool compile_party_templates(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "party_template", "partytemplatesfile version 1\n", text,
        [&](const SourceLine& head, std::string& records) {
            std::string id, name;
            if (!read_record_head(cursor, head, "party_template", id, name))
                return false;
            // The map holds the defaults and is also the list of keys accepted with a single
            // number. A key added here is parsed, but reaches the output only when the record line
            // below writes it too.
            std::map<std::string, int64_t> fields = {{"flags", 0}, {"menu", 0}, {"faction", 0}, {"personality", 0}};
            std::vector<std::string> stacks;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                const std::string& key = line.tokens[0].text;
                if (key == "stack") {
                    // The key counts as a token, so four tokens are a stack without flags and five
                    // are one with them.
                    if (line.tokens.size() != 4 && line.tokens.size() != 5)
                        return cursor.fail(line.line, "expected: stack <trp_x> <minimum> <maximum> [<flags>]");
                    std::vector<int64_t> values;
                    if (!read_values(cursor, line, names, 1, line.tokens.size() - 1, values))
                        return false;
                    // A negative troop must not get through, because -1 in the output stands for
                    // an empty stack place.
                    if (values[0] < 0)
                        return cursor.fail(line.line, "a stack needs a troop");
                    // Tested before the stack is added, so six are accepted and the error names
                    // the line of the seventh.
                    if (stacks.size() == kTemplateStacks)
                        return cursor.fail(line.line, "a party template has at most six stacks");
                    // Left-out flags become 0: for a troop with index 5, "stack <trp_x> 1 3" gives
                    // the values 5, 1, 3 and is written as "5 1 3 0".
                    values.resize(4, 0);
                    stacks.push_back(std::to_string(values[0]) + " " + std::to_string(values[1]) + " " +
                                     std::to_string(values[2]) + " " +
                                     std::to_string(static_cast<uint32_t>(values[3])));
                    return true;
                }
                const auto field = fields.find(key);
                if (field == fields.end()) {
                    known = false;
                    return false;
                }
                return read_single_integer(cursor, line, names, field->second);
            });
            if (!read)
                return false;
            // The template's own flags are written as unsigned 64-bit, unlike the 32-bit flags of
            // a stack, so high bits survive. The other three numbers keep their sign.
            records += id + " " + name + " " + std::to_string(static_cast<uint64_t>(fields["flags"])) + " " +
                       std::to_string(fields["menu"]) + " " + std::to_string(fields["faction"]) + " " +
                       std::to_string(fields["personality"]);
            // The record always has six stack places. A used one takes four numbers and an empty
            // one just "-1", so a template with two stacks ends in four times "-1".
            for (size_t i = 0; i < kTemplateStacks; ++i)
                records += " " + (i < stacks.size() ? stacks[i] : std::string("-1"));
            records += "\n";
            return true;
        });
}

// party <id> "<name>"
//     flags <number>
//     menu <number>
//     template <pt_x>
//     faction <fac_x>
//     personality <number>
//     ai_behaviour <number>           current_behaviour <number>
//     ai_object <p_x or number>       current_target <p_x or number>
//     ai_target_point <x> <y>         current_target_point <x> <y>
//     position <x> <y> <z>
//     stack <trp_x> <count> [<wounded> [<flags>]]   (member stacks before prisoner stacks)
//     bearing <radians>
// end
// Each party's id and slot are its place in the file, so "p_main_party"
// first is party 0.
bool compile_parties(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    // The records are collected apart from text because the header needs the party count, which is
    // known only at the end. When a party fails, the function returns before text is touched.
    std::string records;
    int32_t count = 0;
    while (!cursor.at_end()) {
        const SourceLine& head = cursor.take();
        std::string id, name;
        if (!read_record_head(cursor, head, "party", id, name))
            return false;
        std::map<std::string, int64_t> fields = {
            {"flags", 0},          {"menu", 0},         {"template", 0},          {"faction", 0},
            {"personality", 0},    {"ai_behaviour", 0}, {"current_behaviour", 0}, {"ai_object", 0},
            {"current_target", 0},
        };
        // The length of each list is the number of values its key takes, and the list is where
        // they are stored: position has three zeros, so its line must give three numbers. Changing
        // a length here changes both the check and the output.
        std::map<std::string, std::vector<float>> reals = {{"ai_target_point", {0, 0}},
                                                           {"current_target_point", {0, 0}},
                                                           {"position", {0, 0, 0}},
                                                           {"bearing", {0}}};
        std::vector<std::string> stacks;
        bool prisoners_seen = false;
        const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
            cursor.take();
            known = true;
            const std::string& key = line.tokens[0].text;
            if (key == "stack") {
                if (line.tokens.size() < 3 || line.tokens.size() > 5)
                    return cursor.fail(line.line, "expected: stack <trp_x> <count> [<wounded> [<flags>]]");
                std::vector<int64_t> values;
                if (!read_values(cursor, line, names, 1, line.tokens.size() - 1, values))
                    return false;
                // Wounded and flags may be left out and become 0: for a troop with index 5, "stack
                // <trp_x> 12" is written as "5 12 0 0".
                values.resize(4, 0);
                // The lowest bit of the flags marks a prisoner stack, so flags of 1 or 3 are
                // prisoners, and 0 or 2 are members.
                const bool prisoner = (values[3] & 1) != 0;
                if (prisoners_seen && !prisoner)
                    return cursor.fail(line.line, "a member stack follows a prisoner stack");
                // Once set, this stays set for the rest of the party, so after the first prisoner
                // stack only prisoner stacks are accepted.
                prisoners_seen = prisoners_seen || prisoner;
                // The check comes before the new stack is added, so the 512th is accepted and the
                // 513th is refused.
                if (static_cast<int64_t>(stacks.size()) == kMaxPartyStacks)
                    return cursor.fail(line.line, "a party has at most 512 stacks");
                stacks.push_back(std::to_string(values[0]) + " " + std::to_string(values[1]) + " " +
                                 std::to_string(values[2]) + " " + std::to_string(static_cast<uint32_t>(values[3])));
                return true;
            }
            if (const auto real = reals.find(key); real != reals.end())
                return read_real_pair(cursor, line, real->second.size(), real->second.data());
            // The key is looked up with find and not with [], which would add an unknown key to
            // the map and so accept it.
            const auto field = fields.find(key);
            if (field == fields.end()) {
                known = false;
                return false;
            }
            return read_single_integer(cursor, line, names, field->second);
        });
        if (!read)
            return false;
        // After the leading 1, the party's place is written twice, as id and as slot: the first
        // party starts "1 0 0" and the second "1 1 1".
        records += "1 " + std::to_string(count) + " " + std::to_string(count) + " " + id + " " + name + " " +
                   std::to_string(static_cast<uint64_t>(fields["flags"]));
        // The keys are listed by hand because their order is the field order of the record;
        // walking the map would give them alphabetically, with ai_behaviour first.
        for (const char* key : {"menu", "template", "faction", "personality", "ai_behaviour", "current_behaviour",
                                "ai_object", "current_target"})
            records += " " + std::to_string(fields[key]);
        // These add two, two and three numbers to the same line, again in a fixed order rather
        // than the map's.
        for (const char* key : {"ai_target_point", "current_target_point", "position"}) {
            for (const float value : reals[key])
                records += " " + format_real_fixed(value);
        }
        // The stack count gets its own line, followed by one line per stack and then the bearing.
        // A party without stacks has a line with 0 and the bearing straight after it.
        records += "\n" + std::to_string(stacks.size()) + "\n";
        for (const std::string& stack : stacks)
            records += stack + "\n";
        records += format_real_fixed(reals["bearing"][0]) + "\n";
        ++count;
    }
    // The count appears twice in the header, so a file of three parties has "3 3" on its second
    // line. With no parties at all it is "0 0", and nothing follows.
    text = "partiesfile version 1\n" + std::to_string(count) + " " + std::to_string(count) + "\n" + records;
    return true;
}

}  // namespace zyn::module_writer
