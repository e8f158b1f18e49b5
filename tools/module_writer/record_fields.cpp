/*
 * Holds the reading steps that record compilers share: the loop over a record's body up to its
 * "end", a field of one number, and a head line with id and name. The handler passed to
 * read_record_body decides which fields exist.
 */
#include "record_fields.h"

#include "source_files.h"
#include "source_values.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

// The handler has to take the lines it reads; the loop only peeks, so a known line left untaken
// would come up again.
bool read_record_body(SourceCursor& cursor, const std::string& what, int opened_line, const FieldHandler& field)
{
    while (!cursor.at_end() && !starts_with_word(cursor.peek(), {"end"})) {
        const SourceLine& line = cursor.peek();
        bool known = false;
        const bool read = field(line, known);
        // Checked before `read`, because a handler returns false for an unknown key without
        // reporting anything itself.
        if (!known)
            return cursor.fail(line.line, "unknown field '" + line.tokens[0].text + "' in " + what);
        if (!read)
            return false;
    }
    return take_end(cursor, what, opened_line);
}

bool read_single_integer(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, int64_t& value)
{
    return expect_tokens(cursor, line, 2, (line.tokens[0].text + " <value>").c_str()) &&
           read_integer(cursor, line, 1, names, value);
}

bool read_record_head(SourceCursor& cursor, const SourceLine& head, const char* keyword, std::string& id,
                      std::string& name, std::string* plural)
{
    if (!starts_with_word(head, {keyword}))
        return cursor.fail(head.line, std::string("'") + keyword + "' expected, found '" + head.tokens[0].text + "'");
    const std::string form = std::string(keyword) + " <id> \"<name>\"" +
                             (plural != nullptr ? " \"<plural name>\"" : "");
    // With a plural the head has 4 tokens, without one 3.
    return expect_tokens(cursor, head, plural != nullptr ? 4 : 3, form.c_str()) && read_word(cursor, head, 1, id) &&
           read_text(cursor, head, 2, name) && (plural == nullptr || read_text(cursor, head, 3, *plural));
}

}  // namespace zyn::module_writer
