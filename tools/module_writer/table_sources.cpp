// Skills, post effects and tableau materials.

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

// Both the limit checked on each line and the exact count checked at the end use this number.
constexpr size_t kPostEffectParameterSets = 3;
constexpr size_t kPostEffectParameters = 4;  // in each set

}  // namespace

// skill <id> "<name>"
//     flags <number>            (the low 4 bits: the governing attribute; 0x10 leader skill; 0x100 hidden)
//     max_level <number>
//     description "<text>"
// end
bool compile_skills(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    // The lambda turns one record into text and appends it only after its whole body has been read
    // and checked, so a record that fails adds nothing to records.
    return compile_record_file(cursor, "skill", "", text, [&](const SourceLine& head, std::string& records) {
        std::string id, name, description;
        if (!read_record_head(cursor, head, "skill", id, name))
            return false;
        // Both numbers are optional: a record that leaves one out is written with 0. A field given
        // twice keeps its last value.
        int64_t flags = 0;
        int64_t max_level = 0;
        const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
            cursor.take();
            known = true;
            if (line.tokens[0].text == "flags")
                return read_single_integer(cursor, line, names, flags);
            if (line.tokens[0].text == "max_level")
                return read_single_integer(cursor, line, names, max_level);
            if (line.tokens[0].text == "description")
                return expect_tokens(cursor, line, 2, "description \"<text>\"") &&
                       read_text(cursor, line, 1, description);
            // An unknown key and a known key with a bad value both return false. Only known tells
            // them apart, so it is set before the keys are compared and taken back here when none
            // matched.
            known = false;
            return false;
        });
        if (!read)
            return false;
        // Unlike the two numbers, the description has no default. The error points at the record's
        // head, since there is no field line to name.
        if (description.empty())
            return cursor.fail(head.line, "the skill '" + id + "' has no description");
        // Numbers are written in decimal however the source spells them: flags 0x10 and max_level
        // 10 give "16 10" between the name and the description.
        records += id + " " + name + " " + std::to_string(flags) + " " + std::to_string(max_level) + " " + description +
                   "\n";
        return true;
    });
}

// post_effect <id>
//     flags <number>
//     tonemap_operator <number>
//     parameters <4 real numbers>     (three lines: the shaders' three parameter sets)
// end
bool compile_post_effects(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "post_effect", "postfx_paramsfile version 1\n", text,
        [&](const SourceLine& head, std::string& records) {
            std::string id;
            if (!expect_tokens(cursor, head, 2, "post_effect <id>") || !read_word(cursor, head, 1, id))
                return false;
            int64_t flags = 0;
            int64_t tonemap_operator = 0;
            // The sets are not labelled: the values of all parameters lines are joined in source
            // order, so the order of the lines decides which set is which.
            std::string parameters;
            size_t sets = 0;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                cursor.take();
                known = true;
                if (line.tokens[0].text == "flags")
                    return read_single_integer(cursor, line, names, flags);
                if (line.tokens[0].text == "tonemap_operator")
                    return read_single_integer(cursor, line, names, tonemap_operator);
                if (line.tokens[0].text == "parameters") {
                    // The key is a token too, so a line with four values has five tokens.
                    if (!expect_tokens(cursor, line, kPostEffectParameters + 1, "parameters <4 real numbers>"))
                        return false;
                    // Counting comes before reading, so a fourth line makes sets 4 and fails here
                    // before its values can join the text.
                    if (++sets > kPostEffectParameterSets)
                        return cursor.fail(line.line, "a post effect has three parameter sets");
                    for (size_t i = 1; i <= kPostEffectParameters; ++i) {
                        float value = 0.0f;
                        if (!read_real(cursor, line, i, value))
                            return false;
                        // Each value brings its own trailing blank, so the three lines join
                        // without a separator: 3 x 4 = 12 numbers, with a blank left before the
                        // record's newline.
                        parameters += format_real_fixed(value) + " ";
                    }
                    return true;
                }
                known = false;
                return false;
            });
            if (!read)
                return false;
            // Too many sets were already refused on their own line, so this catches a record with
            // fewer than three, including one with no parameters line.
            if (sets != kPostEffectParameterSets)
                return cursor.fail(head.line, "the post effect '" + id + "' needs its three parameter sets");
            records += id + " " + std::to_string(flags) + " " + std::to_string(tonemap_operator) + " " + parameters +
                       "\n";
            return true;
        });
}

// tableau_material <id> <base material>     ("none": no base material)
//     flags <number>
//     size <width> <height>                  (pixels)
//     quad <min x> <min y> <max x> <max y>   (thousandths of a metre)
//     script
//         <statements, as in scripts.zmod: what the tableau draws>
//     end
// end
bool compile_tableau_materials(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(cursor, "tableau_material", "", text, [&](const SourceLine& head, std::string& records) {
        std::string id, base;
        if (!expect_tokens(cursor, head, 3, "tableau_material <id> <base material>") ||
            !read_word(cursor, head, 1, id) || !read_word(cursor, head, 2, base))
            return false;
        int64_t flags = 0;
        int64_t size[2] = {};
        float quad[4] = {};
        // An empty block in compiled form, a statement count of 0 on its own line. A material
        // without a script section still writes a complete block this way.
        std::string block = "0\n";
        const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
            // The line must be taken before the script branch runs: compile_block reads on from
            // the cursor and would otherwise meet the "script" line itself as its first statement.
            cursor.take();
            known = true;
            const std::string& key = line.tokens[0].text;
            if (key == "flags")
                return read_single_integer(cursor, line, names, flags);
            if (key == "size")
                return expect_tokens(cursor, line, 3, "size <width> <height>") &&
                       read_integer(cursor, line, 1, names, size[0]) && read_integer(cursor, line, 2, names, size[1]);
            if (key == "quad") {
                if (!expect_tokens(cursor, line, 5, "quad <min x> <min y> <max x> <max y>"))
                    return false;
                // Token 0 is the key, so corner i is read from token i + 1, in the order min x,
                // min y, max x, max y.
                for (size_t i = 0; i < 4; ++i) {
                    if (!read_real(cursor, line, i + 1, quad[i]))
                        return false;
                }
                return true;
            }
            if (key == "script") {
                // Drops the default "0" line, so that the compiled block's own count is the only
                // one in the record.
                block.clear();
                // compile_block stops at the script's "end" but leaves it unread, so take_end has
                // to consume it. Left in place, it would be the next line the record body sees and
                // would pass for the end of the whole material.
                return expect_tokens(cursor, line, 1, "script") &&
                       compile_block(cursor, names, {"end"}, "the script of " + id, block) &&
                       take_end(cursor, "the script of " + id, line.line);
            }
            known = false;
            return false;
        });
        if (!read)
            return false;
        // The base material stands in the head line of the source but comes after the flags in the
        // record. The word "none" is written as it is.
        records += id + " " + std::to_string(flags) + " " + base + " " + std::to_string(size[0]) + " " +
                   std::to_string(size[1]);
        for (const float corner : quad)
            records += " " + format_real_short(corner);
        // The block follows the corners on the same line, so its statement count closes the
        // record's first line and the statements follow on lines of their own. It brings its own
        // newline, so none is added: without a script the record ends in " 0".
        records += " " + block;
        return true;
    });
}

}  // namespace zyn::module_writer
