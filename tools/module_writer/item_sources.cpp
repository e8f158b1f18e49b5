// Item kinds.

#include <vector>

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

// The whole-number fields after the weight, in their order in the file.
constexpr const char* kItemNumberFields[] = {
    "abundance",    "head_armor",    "body_armor",    "leg_armor", "difficulty",    "hit_points",
    "speed_rating", "missile_speed", "weapon_length", "max_ammo",  "thrust_damage", "swing_damage",
};
// Taken from the table, so a name added there also widens ItemFields::numbers, the key search and
// the line written for each item.
constexpr size_t kItemNumberFieldCount = std::size(kItemNumberFields);
constexpr size_t kAbundance = 0;
constexpr int64_t kDefaultAbundance = 100;
constexpr size_t kMaxVariations = 16;  // the reader's limit of meshes a kind has

// Filled in whatever order the source gives its lines; compile_item_kinds then writes it in the
// fixed order of the output. A field the source leaves out keeps the default set here.
struct ItemFields {
    std::vector<std::string> meshes;  // "<name> <mask>"
    int64_t flags = 0;
    int64_t capabilities = 0;
    int64_t price = 0;
    int64_t modifiers = 0;
    float weight = 0.0f;
    // The one initializer reaches element 0 alone, which is abundance; the other eleven start at
    // 0. If abundance moved from the head of kItemNumberFields, the default of 100 would go to
    // whichever field took its place.
    int64_t numbers[kItemNumberFieldCount] = {kDefaultAbundance};
    std::vector<int64_t> factions;
    std::string triggers;
    int32_t trigger_count = 0;
};

// Prints the 64 bits as an unsigned number, so a word with its top bit set comes out without a
// minus sign: -1 becomes 18446744073709551615.
std::string word_text(int64_t value) { return std::to_string(static_cast<uint64_t>(value)); }

// Handles one line of an item's body. A false result has two meanings: with known still true the
// line was recognised but could not be read, with known false its keyword matches no field.
bool read_item_field(SourceCursor& cursor, const ModuleNames& names, const SourceLine& line, ItemFields& item,
                     bool& known)
{
    known = true;
    // Tested before cursor.take(), because compile_simple_trigger is handed only the cursor and
    // has to find the trigger's opening line still there.
    if (starts_with_word(line, {"trigger"})) {
        ++item.trigger_count;
        return compile_simple_trigger(cursor, names, RealFormat::shortest, " ", " ", item.triggers);
    }
    cursor.take();
    const std::string& key = line.tokens[0].text;
    if (key == "mesh") {
        std::string mesh;
        int64_t mask = 0;
        if (!expect_tokens(cursor, line, 3, "mesh <name> <modifier mask>") || !read_word(cursor, line, 1, mesh) ||
            !read_integer(cursor, line, 2, names, mask))
            return false;
        // Checked before the push, so the sixteenth mesh is accepted and the seventeenth fails.
        // The message spells the number out and has to change along with kMaxVariations.
        if (item.meshes.size() == kMaxVariations)
            return cursor.fail(line.line, "an item kind has at most 16 meshes");
        item.meshes.push_back(mesh + " " + word_text(mask));
        return true;
    }
    if (key == "weight")
        return expect_tokens(cursor, line, 2, "weight <kilograms>") && read_real(cursor, line, 1, item.weight);
    if (key == "factions") {
        // Token 0 is the keyword, so names start at 1. Each line appends, so several factions
        // lines add up, and a repeated name is stored twice.
        for (size_t i = 1; i < line.tokens.size(); ++i) {
            const auto faction = names.find_index(RecordKind::faction, line.tokens[i].text);
            if (!faction)
                return cursor.fail(line.line, "unknown faction '" + line.tokens[i].text + "'");
            item.factions.push_back(*faction);
        }
        return true;
    }
    struct Field {
        const char* key;
        int64_t* value;
    };
    // Each key is paired with the address of its member, so the loop below can read straight into
    // the item. A key given twice keeps the later value.
    const Field words[] = {{"flags", &item.flags},
                           {"capabilities", &item.capabilities},
                           {"price", &item.price},
                           {"modifiers", &item.modifiers}};
    for (const Field& field : words) {
        if (key == field.key)
            return expect_tokens(cursor, line, 2, (key + " <number>").c_str()) &&
                   read_integer(cursor, line, 1, names, *field.value);
    }
    for (size_t i = 0; i < kItemNumberFieldCount; ++i) {
        // The position in the name table is also the position in item.numbers: "head_armor" is
        // found at 1 and fills numbers[1].
        if (key == kItemNumberFields[i])
            return expect_tokens(cursor, line, 2, (key + " <number>").c_str()) &&
                   read_integer(cursor, line, 1, names, item.numbers[i]);
    }
    known = false;
    return false;
}

}  // namespace

// item <id> "<name>" "<plural name>"
//     mesh <name> <modifier mask>        (one line for each mesh; at most 16)
//     flags <number>                     (the low byte is the item's type)
//     capabilities <number>
//     price <number>
//     modifiers <number>                 (a bit for each modifier the kind may have)
//     weight <kilograms>
//     abundance <number>                 (100 when left out)
//     head_armor, body_armor, leg_armor, difficulty, hit_points, speed_rating,
//     missile_speed, weapon_length, max_ammo, thrust_damage, swing_damage <number>
//     factions <fac_x> ...
//     trigger <event code or interval>
//         <statements, as in scripts.zmod>
//     end
// end
bool compile_item_kinds(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "item", "itemsfile version 3\n", text, [&](const SourceLine& head, std::string& records) {
            std::string id, name, plural;
            if (!read_record_head(cursor, head, "item", id, name, &plural))
                return false;
            ItemFields item;
            // The item is captured by reference and gathers the whole body first. Nothing is added
            // to records until the body has been read, so an item that fails leaves no partial
            // text there.
            if (!read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                    return read_item_field(cursor, names, line, item, known);
                }))
                return false;
            // The mesh count stands ahead of the mesh lines. An item without meshes writes 0 here
            // and no mesh line follows.
            records += id + " " + name + " " + plural + " " + std::to_string(item.meshes.size()) + "\n";
            for (const std::string& mesh : item.meshes)
                records += " " + mesh + "\n";
            // The price is printed signed, unlike the three bit words around it, so a negative
            // price keeps its minus sign.
            records += " " + word_text(item.flags) + " " + word_text(item.capabilities) + " " +
                       std::to_string(item.price) + " " + word_text(item.modifiers) + " " +
                       format_real_short(item.weight);
            // These continue the line begun with the flags, in table order. An item that sets none
            // of them writes 100 followed by eleven zeros.
            for (const int64_t number : item.numbers)
                records += " " + std::to_string(number);
            // The leading newline closes the line of numbers. With no factions the new line holds
            // just the count 0.
            records += "\n " + std::to_string(item.factions.size());
            for (const int64_t faction : item.factions)
                records += " " + std::to_string(faction);
            records += "\n " + std::to_string(item.trigger_count) + "\n" + item.triggers;
            return true;
        });
}

}  // namespace zyn::module_writer
