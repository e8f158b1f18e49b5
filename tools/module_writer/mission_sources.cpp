// Mission templates, presentations and scene props.

#include "record_fields.h"
#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

namespace {

// Reads a field's numbers after its key into `values`, all of them.
bool read_integers(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, size_t count,
                   const char* form, std::string& values)
{
    // The key itself is token 0, so a field of `count` numbers is a line of count + 1 tokens;
    // "flags 3" has two.
    if (!expect_tokens(cursor, line, count + 1, form))
        return false;
    // Starts at 1 to pass over the key.
    for (size_t i = 1; i <= count; ++i) {
        int64_t value = 0;
        if (!read_integer(cursor, line, i, names, value))
            return false;
        // Appends to what `values` already holds and puts no space before the first number, so the
        // caller has to pass an empty string. Appended to a default of "0", the number 7 would
        // come out as "07".
        values += (i == 1 ? "" : " ") + std::to_string(value);
    }
    return true;
}

}  // namespace

// mission_template <id> "<name>" "<description>"
//     flags <number>
//     group <entry point> <spawn flags> <equipment flags> <AI flags> <troops> [item overrides...]
//     trigger <interval> <delay> <rearm> ... end
// end
bool compile_mission_templates(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(
        cursor, "mission_template", "missionsfile version 1\n", text,
        [&](const SourceLine& head, std::string& records) {
            std::string id, name, description;
            if (!expect_tokens(cursor, head, 4, "mission_template <id> \"<name>\" \"<description>\"") ||
                !read_word(cursor, head, 1, id) || !read_text(cursor, head, 2, name) ||
                !read_text(cursor, head, 3, description))
                return false;
            // Stays 0 when the body has no flags line, so the field can be left out.
            int64_t flags = 0;
            // Groups and triggers are gathered apart from `records` because each list is written
            // after its count, and the counts are known only at the record's end. This also lets
            // the source mix group and trigger lines freely; each list keeps its own order.
            std::string groups;
            int32_t group_count = 0;
            std::string triggers;
            int32_t trigger_count = 0;
            const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
                known = true;
                // Tested before the line is taken: compile_trigger gets the cursor and not the
                // line, so the cursor must still stand at the "trigger" line. The fields below
                // take up one line each and are read from `line`.
                if (starts_with_word(line, {"trigger"})) {
                    ++trigger_count;
                    return compile_trigger(cursor, names, RealFormat::six_decimals, triggers);
                }
                cursor.take();
                if (starts_with_word(line, {"flags"}))
                    return expect_tokens(cursor, line, 2, "flags <number>") &&
                           read_integer(cursor, line, 1, names, flags);
                if (starts_with_word(line, {"group"})) {
                    // Six tokens are the key and the five required numbers; whatever follows is an
                    // item override.
                    if (line.tokens.size() < 6)
                        return cursor.fail(line.line, "expected: group <entry point> <spawn flags> <equipment flags> "
                                                      "<AI flags> <troops> [item overrides...]");
                    std::string values;
                    for (size_t i = 1; i < line.tokens.size(); ++i) {
                        int64_t value = 0;
                        if (!read_integer(cursor, line, i, names, value))
                            return false;
                        values += " " + std::to_string(value);
                        // The source doesn't state how many overrides there are, but the file
                        // needs the count before them, so it is put in right after the fifth
                        // number. "group 0 1 2 3 4 50 60" has 8 tokens and becomes "0 1 2 3 4 2 50
                        // 60"; without overrides the line ends in a count of 0.
                        if (i == 5)
                            values += " " + std::to_string(line.tokens.size() - 6);
                    }
                    // Each number was added with a space before it, so the first character is
                    // dropped. The size check above guarantees at least five numbers, so `values`
                    // is never empty here.
                    groups += values.substr(1) + "\n";
                    ++group_count;
                    return true;
                }
                // Leaves the error to read_record_body, which names the key that was not known.
                known = false;
                return false;
            });
            if (!read)
                return false;
            // The 0 between the flags and the description is a constant that no source field sets.
            // With flags 2, one group and no triggers, the record is the id, name, "2 0" and
            // description on one line, then "1", the group's line and "0". Both counts are written
            // even when their list is empty.
            records += id + " " + name + " " + std::to_string(flags) + " 0 " + description + "\n" +
                       std::to_string(group_count) + "\n" + groups + std::to_string(trigger_count) + "\n" + triggers;
            return true;
        });
}

namespace {

// The body of a presentation or a scene prop: "flags", one more number
// field and simple triggers. `fields` holds the two numbers as written.
bool read_triggered_body(SourceCursor& cursor, const ModuleNames& names, const SourceLine& head, const std::string& id,
                         const char* second_key, RealFormat format, const char* lead, const char* separator,
                         std::string (&fields)[2], std::string& triggers)
{
    int32_t trigger_count = 0;
    // Kept apart from `triggers` until the body ends, since the trigger count has to come before
    // the text.
    std::string trigger_text;
    const std::string second_form = std::string(second_key) + " <number>";
    const bool read = read_record_body(cursor, id, head.line, [&](const SourceLine& line, bool& known) {
        known = true;
        // As in a mission template, the "trigger" line is left for the trigger compiler to take
        // from the cursor.
        if (starts_with_word(line, {"trigger"})) {
            ++trigger_count;
            return compile_simple_trigger(cursor, names, format, lead, separator, trigger_text);
        }
        cursor.take();
        // Slot 0 is always "flags" and slot 1 the caller's second key, whatever order the source
        // gives them in, so the caller can write them in the file's order.
        for (size_t i = 0; i < 2; ++i) {
            if (starts_with_word(line, {i == 0 ? "flags" : second_key})) {
                // The caller fills the slot with a default of "0" and read_integers appends, so
                // without this a value of 5 would be written as "05". It also makes a repeated
                // field replace the earlier one.
                fields[i].clear();
                return read_integers(cursor, line, names, 1, i == 0 ? "flags <number>" : second_form.c_str(),
                                     fields[i]);
            }
        }
        known = false;
        return false;
    });
    // `lead` goes before the count as well as to the trigger compiler: two triggers give " 2" for
    // a scene prop, whose lead is a space, and "2" for a presentation, whose lead is empty. This
    // is put together even after a failed read, so callers must look at the result before using
    // it.
    triggers = lead + std::to_string(trigger_count) + "\n" + trigger_text;
    return read;
}

}  // namespace

// presentation <id>
//     flags <number>
//     background_mesh <number>
//     trigger <event or interval> ... end
// end
bool compile_presentations(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(cursor, "presentation", "presentationsfile version 1\n", text,
                               [&](const SourceLine& head, std::string& records) {
                                   std::string id;
                                   if (!expect_tokens(cursor, head, 2, "presentation <id>") ||
                                       !read_word(cursor, head, 1, id))
                                       return false;
                                   // Defaults for flags and background_mesh, written as they stand
                                   // when the body leaves the field out.
                                   std::string fields[2] = {"0", "0"};
                                   std::string triggers;
                                   if (!read_triggered_body(cursor, names, head, id, "background_mesh",
                                                            RealFormat::six_decimals, "", "\n", fields, triggers))
                                       return false;
                                   // `triggers` begins with its own count line, so a presentation
                                   // without fields or triggers still gives two lines: the id with
                                   // "0 0", then "0".
                                   records += id + " " + fields[0] + " " + fields[1] + "\n" + triggers;
                                   return true;
                               });
}

// scene_prop <id> <mesh> <body>
//     flags <number>
//     hit_points <number>     (0: the engine's default)
//     trigger <event or interval> ... end
// end
bool compile_scene_props(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    return compile_record_file(cursor, "scene_prop", "scene_propsfile version 1\n", text,
                               [&](const SourceLine& head, std::string& records) {
                                   std::string id, mesh, body;
                                   if (!expect_tokens(cursor, head, 4, "scene_prop <id> <mesh> <body>") ||
                                       !read_word(cursor, head, 1, id) || !read_word(cursor, head, 2, mesh) ||
                                       !read_word(cursor, head, 3, body))
                                       return false;
                                   // Defaults for flags and hit_points, in that order.
                                   std::string fields[2] = {"0", "0"};
                                   std::string triggers;
                                   if (!read_triggered_body(cursor, names, head, id, "hit_points", RealFormat::shortest,
                                                            " ", " ", fields, triggers))
                                       return false;
                                   // The file's order is not the source's: the two numbers stand
                                   // between the id and the mesh. Flags 1 and hit_points 50 give
                                   // the id, "1 50", the mesh and the body on one line, with the
                                   // trigger count on the next.
                                   records += id + " " + fields[0] + " " + fields[1] + " " + mesh + " " + body + "\n" +
                                              triggers;
                                   return true;
                               });
}

}  // namespace zyn::module_writer
