// Troops.

#include <cstdint>
#include <limits>
#include <vector>

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

constexpr size_t kInventorySlots = 64;  // the slots a troop record lists
constexpr size_t kSlotsPerLine = 16;
constexpr int64_t kMaxSlotWord = 0xFFFFFFFF;  // modifier in the top byte, the count below

struct TroopFields {
    std::string image = "0";
    std::string flags = "0";
    std::string site = "0";
    std::string dropped = "0";
    std::string faction = "0";
    std::string upgrades = "0 0";
    std::vector<std::pair<int64_t, int64_t>> items;  // kind, word
    std::string attributes = "0 0 0 0";
    std::string level = "1";
    std::string proficiencies = "0 0 0 0 0 0 0";
    std::string skills = "0 0 0 0 0 0";
    std::string face_keys = "0 0 0 0 0 0 0 0";
};

// A field of `count` numbers (or ids), written as the numbers joined by
// blanks.
bool read_numbers(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, size_t count,
                  std::string& out)
{
    if (line.tokens.size() != count + 1)
        return cursor.fail(line.line, "'" + line.tokens[0].text + "' takes " + std::to_string(count) +
                                          (count == 1 ? " value" : " values"));
    out.clear();
    for (size_t i = 1; i <= count; ++i) {
        int64_t value = 0;
        if (!read_integer(cursor, line, i, names, value))
            return false;
        // Below the 32-bit range only a 64-bit word lies (flags, a face key
        // word above 2^63): it is written unsigned, as its reader takes it.
        const bool word = value < std::numeric_limits<int32_t>::min();
        out += (i == 1 ? "" : " ") + (word ? std::to_string(static_cast<uint64_t>(value)) : std::to_string(value));
    }
    return true;
}

// items itm_x itm_y:<slot word> ...
bool read_items(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, TroopFields& troop)
{
    for (size_t i = 1; i < line.tokens.size(); ++i) {
        const std::string& token = line.tokens[i].text;
        const size_t colon = token.find(':');
        const std::string item = token.substr(0, colon);
        const auto kind = names.find_index(RecordKind::item, item);
        if (!kind || line.tokens[i].quoted)
            return cursor.fail(line.line, "unknown item '" + item + "'");
        int64_t word = 0;
        if (colon != std::string::npos &&
            (!parse_number(token.substr(colon + 1), word) || word < 0 || word > kMaxSlotWord))
            return cursor.fail(line.line, "the slot word of '" + token + "' is not a number 0..0xFFFFFFFF");
        troop.items.emplace_back(*kind, word);
    }
    if (troop.items.size() > kInventorySlots)
        return cursor.fail(line.line, "a troop carries at most " + std::to_string(kInventorySlots) + " items");
    return true;
}

std::string inventory_text(const TroopFields& troop)
{
    std::string text;
    for (size_t i = 0; i < kInventorySlots; ++i) {
        const bool filled = i < troop.items.size();
        text += " " + std::to_string(filled ? troop.items[i].first : -1) + " " +
                std::to_string(filled ? troop.items[i].second : 0);
        if ((i + 1) % kSlotsPerLine == 0)
            text += "\n";
    }
    return text;
}

}  // namespace

// troop <id> "<name>" "<plural name>"
//     image <name>                       ("0": none)
//     flags <number>
//     site <number>                      (site | entry point << 16)
//     dropped <number>
//     faction <fac_x or number>
//     upgrades <troop> <troop>           (0: none)
//     items <itm_x>[:<slot word>] ...    (at most 64; the word: modifier in the top byte, the count below)
//     attributes <strength> <agility> <intelligence> <charisma>
//     level <number>
//     proficiencies <7 numbers>
//     skills <6 words of 4-bit levels>
//     face_keys <8 words: two faces of four>
// end
bool compile_troops(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "troop", "troopsfile version 2\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, name, plural;
            if (!read_record_head(cursor, head, "troop", id, name, &plural))
                return false;
            TroopFields troop;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                const std::string& key = line.tokens[0].text;
                if (key == "image")
                    return expect_tokens(cursor, line, 2, "image <name>") && read_word(cursor, line, 1, troop.image);
                if (key == "items")
                    return read_items(cursor, line, names, troop);
                struct Field {
                    const char* key;
                    size_t count;
                    std::string* value;
                };
                const Field fields[] = {
                    {"flags", 1, &troop.flags},       {"site", 1, &troop.site},
                    {"dropped", 1, &troop.dropped},   {"faction", 1, &troop.faction},
                    {"upgrades", 2, &troop.upgrades}, {"attributes", 4, &troop.attributes},
                    {"level", 1, &troop.level},       {"proficiencies", 7, &troop.proficiencies},
                    {"skills", 6, &troop.skills},     {"face_keys", 8, &troop.face_keys},
                };
                for (const Field& field : fields) {
                    if (key == field.key)
                        return read_numbers(cursor, line, names, field.count, *field.value);
                }
                known = false;
                return false;
            });
            if (!read)
                return false;
            records += id + " " + name + " " + plural + " " + troop.image + " " + troop.flags + " " + troop.site + " " +
                       troop.dropped + " " + troop.faction + " " + troop.upgrades + "\n" + inventory_text(troop) + " " +
                       troop.attributes + " " + troop.level + "\n " + troop.proficiencies + "\n " + troop.skills +
                       "\n " + troop.face_keys + "\n";
            return true;
        });
}

}  // namespace zyn::module_writer
