// Scripts, triggers, simple triggers, strings and quick strings.

#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

// Any format other than shortest prints six decimals, so 0.5 comes out as "0.5" or as "0.500000".
std::string format_real(float value, RealFormat format)
{
    return format == RealFormat::shortest ? format_real_short(value) : format_real_fixed(value);
}

// Takes one line, which must be the bare word 'end'. compile_block stops in front of its stop word
// without taking it, so the callers here follow a block with this call to move past the record.
bool take_end(SourceCursor& cursor, const std::string& what, int opened_line)
{
    // The cursor's take() does not check its bounds, so the end of the file has to be ruled out
    // first. The error is placed on the file's last line, which may be far from the record; the
    // opening line is therefore part of the message.
    if (cursor.at_end())
        return cursor.fail(cursor.last_line(),
                           what + " opened on line " + std::to_string(opened_line) + " has no 'end'");
    const SourceLine& line = cursor.take();
    if (!starts_with_word(line, {"end"}) || line.tokens.size() != 1)
        return cursor.fail(line.line, "'end' of " + what + " expected, found '" + line.tokens[0].text + "'");
    return true;
}

// Works on first words alone and does not follow where a record's body starts or ends. Lines with
// another first word are passed over without an error, since the compile step is the one that
// checks the file's form.
bool collect_record_names(SourceCursor& cursor, const char* keyword, RecordKind kind, ModuleNames& names)
{
    while (!cursor.at_end()) {
        const SourceLine& line = cursor.take();
        if (!starts_with_word(line, {keyword}))
            continue;
        // A quoted second token is a text and cannot serve as an id, so `troop "Name"` fails here
        // as if the id were absent.
        if (line.tokens.size() < 2 || line.tokens[1].quoted)
            return cursor.fail(line.line, std::string("'") + keyword + "' needs its id");
        if (!names.add(kind, line.tokens[1].text))
            return cursor.fail(line.line, "the name '" + line.tokens[1].text + "' is given twice");
    }
    return true;
}

// Takes the head line without looking at its keyword, so the caller must have peeked at it and
// know that a line is left. The numbers are appended to `text` before the blocks are compiled;
// after a failure `text` holds part of a trigger and must be dropped, as compile_triggers does.
bool compile_trigger(SourceCursor& cursor, const ModuleNames& names, RealFormat format, std::string& text)
{
    const SourceLine& head = cursor.take();
    float times[3] = {};
    if (!expect_tokens(cursor, head, 4, "trigger <interval> <delay> <rearm>"))
        return false;
    // Token 0 is the keyword, hence the shift by one: times[0] comes from token 1.
    for (size_t i = 0; i < 3; ++i) {
        if (!read_real(cursor, head, i + 1, times[i]))
            return false;
    }
    text += format_real(times[0], format) + " " + format_real(times[1], format) + " " + format_real(times[2], format) +
            "\n";

    // A block that is left out must still be written, and "0\n" is exactly what compile_block
    // appends for a block without statements.
    std::string conditions = "0\n";
    std::string consequences = "0\n";
    if (!cursor.at_end() && starts_with_word(cursor.peek(), {"conditions"})) {
        cursor.take();
        // compile_block appends, so the placeholder has to go first, or its 0 would stand in front
        // of the real count.
        conditions.clear();
        // Either word may follow the conditions, as the consequences are optional. The blocks must
        // come in this order: a 'conditions' line after 'consequences' would be compiled as a
        // statement. Each block also numbers its local variables from 0 again.
        if (!compile_block(cursor, names, {"consequences", "end"}, "a trigger's conditions", conditions))
            return false;
    }
    if (!cursor.at_end() && starts_with_word(cursor.peek(), {"consequences"})) {
        cursor.take();
        consequences.clear();
        if (!compile_block(cursor, names, {"end"}, "a trigger's consequences", consequences))
            return false;
    }
    // Catches a statement written straight under the head line, with a clearer message than
    // take_end would give. At the end of the file the test is skipped and take_end reports the
    // missing 'end'.
    if (!cursor.at_end() && !starts_with_word(cursor.peek(), {"end"}))
        return cursor.fail(cursor.peek().line, "a trigger's statements go under 'conditions' or 'consequences'");
    if (!take_end(cursor, "the trigger", head.line))
        return false;
    text += conditions;
    text += consequences;
    return true;
}

// The keyword is not checked, only used to name the record in errors, which lets callers choose
// their own. `text` is touched only once the whole record has compiled. With an empty lead, a
// newline as separator, interval 1 and no statements, it gains "1\n0\n".
bool compile_simple_trigger(SourceCursor& cursor, const ModuleNames& names, RealFormat format, const char* lead,
                            const char* separator, std::string& text)
{
    const SourceLine& head = cursor.take();
    float interval = 0.0f;
    if (!expect_tokens(cursor, head, 2, "<trigger keyword> <interval>") || !read_real(cursor, head, 1, interval))
        return false;
    std::string block;
    if (!compile_block(cursor, names, {"end"}, head.tokens[0].text, block) ||
        !take_end(cursor, head.tokens[0].text, head.line))
        return false;
    text += lead + format_real(interval, format) + separator + block;
    return true;
}

// Reads the same file as compile_scripts but only for its names, so statements and other lines are
// skipped.
bool collect_script_names(SourceCursor& cursor, ModuleNames& names)
{
    while (!cursor.at_end()) {
        const SourceLine& line = cursor.take();
        if (starts_with_word(line, {"global"})) {
            // The name is kept with its '$', the same spelling compile_operand looks up; a lone
            // '$' is too short to be a name.
            if (line.tokens.size() != 2 || line.tokens[1].text.size() < 2 || line.tokens[1].text[0] != '$')
                return cursor.fail(line.line, "expected: global $name");
            if (!names.add_global(line.tokens[1].text))
                return cursor.fail(line.line, "the global variable '" + line.tokens[1].text + "' is declared twice");
        } else if (starts_with_word(line, {"script"})) {
            if (line.tokens.size() < 2 || line.tokens[1].quoted)
                return cursor.fail(line.line, "'script' needs its name");
            if (!names.add(RecordKind::script, line.tokens[1].text))
                return cursor.fail(line.line, "the script '" + line.tokens[1].text + "' is given twice");
        }
    }
    return true;
}

// global $name
// script <name> [flags <real>]
//     statements
// end
bool compile_scripts(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    std::string records;
    int32_t count = 0;
    while (!cursor.at_end()) {
        const SourceLine& head = cursor.take();
        // Globals were declared in the name pass and write nothing here; they only have to be let
        // through between scripts.
        if (starts_with_word(head, {"global"}))
            continue;
        if (!starts_with_word(head, {"script"}))
            return cursor.fail(head.line, "'script' or 'global' expected, found '" + head.tokens[0].text + "'");
        float flags = 0.0f;
        // Four tokens with another word in third place fall through to expect_tokens, which fails
        // on the count and shows the expected form.
        if (head.tokens.size() == 4 && head.tokens[2].text == "flags") {
            if (!read_real(cursor, head, 3, flags))
                return false;
        } else if (!expect_tokens(cursor, head, 2, "script <name> [flags <number>]")) {
            return false;
        }
        const std::string& name = head.tokens[1].text;
        // The flags are written even when left out, so a script without them gets the line "<name>
        // 0".
        records += name + " " + format_real_short(flags) + "\n";
        if (!compile_block(cursor, names, {"end"}, "the script '" + name + "'", records) ||
            !take_end(cursor, "the script '" + name + "'", head.line))
            return false;
        ++count;
    }
    // The count stands before the records but is known only after them, so they are gathered
    // apart. `text` is replaced only on success.
    text = "scriptsfile version 1\n" + std::to_string(count) + "\n" + records;
    return true;
}

namespace {

// <keyword> <id> "<text>" on each line.
bool compile_string_table(SourceCursor& cursor, const char* keyword, std::string& records, int32_t& count)
{
    while (!cursor.at_end()) {
        const SourceLine& line = cursor.take();
        std::string id;
        std::string value;
        if (!starts_with_word(line, {keyword}))
            return cursor.fail(line.line,
                               std::string("'") + keyword + "' expected, found '" + line.tokens[0].text + "'");
        // The token count is checked first, so tokens 1 and 2 exist when they are read. The
        // temporary string behind c_str() lives until the whole condition is evaluated.
        if (!expect_tokens(cursor, line, 3, (std::string(keyword) + " <id> \"<text>\"").c_str()) ||
            !read_word(cursor, line, 1, id) || !read_text(cursor, line, 2, value))
            return false;
        // read_text has already turned blanks into '_': an id str_a with "Good day" becomes the
        // line "str_a Good_day".
        records += id + " " + value + "\n";
        ++count;
    }
    return true;
}

}  // namespace

// The names go unused, as a string holds no references; the parameter keeps the signature equal to
// that of the other file compilers.
bool compile_strings(SourceCursor& cursor, const ModuleNames&, std::string& text)
{
    std::string records;
    int32_t count = 0;
    if (!compile_string_table(cursor, "string", records, count))
        return false;
    text = "stringsfile version 1\n" + std::to_string(count) + "\n" + records;
    return true;
}

bool compile_quick_strings(SourceCursor& cursor, const ModuleNames&, std::string& text)
{
    std::string records;
    int32_t count = 0;
    if (!compile_string_table(cursor, "quick_string", records, count))
        return false;
    // Unlike the strings file, this one has no version line and starts directly with the count.
    text = std::to_string(count) + "\n" + records;
    return true;
}

// trigger <interval> <delay> <rearm> ... end, one after another.
bool compile_triggers(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    std::string records;
    int32_t count = 0;
    while (!cursor.at_end()) {
        // Peeks instead of taking, because compile_trigger takes the head line itself.
        if (!starts_with_word(cursor.peek(), {"trigger"}))
            return cursor.fail(cursor.peek().line, "'trigger' expected, found '" + cursor.peek().tokens[0].text + "'");
        if (!compile_trigger(cursor, names, RealFormat::shortest, records))
            return false;
        ++count;
    }
    text = "triggersfile version 1\n" + std::to_string(count) + "\n" + records;
    return true;
}

// simple_trigger <interval> ... end, one after another.
bool compile_simple_triggers(SourceCursor& cursor, const ModuleNames& names, std::string& text)
{
    std::string records;
    int32_t count = 0;
    while (!cursor.at_end()) {
        if (!starts_with_word(cursor.peek(), {"simple_trigger"}))
            return cursor.fail(cursor.peek().line,
                               "'simple_trigger' expected, found '" + cursor.peek().tokens[0].text + "'");
        // The separator puts the interval on its own line, above the block's statement count.
        if (!compile_simple_trigger(cursor, names, RealFormat::shortest, "", "\n", records))
            return false;
        ++count;
    }
    text = "simple_triggers_file version 1\n" + std::to_string(count) + "\n" + records;
    return true;
}

}  // namespace zyn::module_writer
