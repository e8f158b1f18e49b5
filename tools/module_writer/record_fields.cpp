#include "record_fields.h"

#include "source_files.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

bool read_record_body(SourceCursor& cursor, const std::string& what, int opened_line, const FieldHandler& field)
{
    while (!cursor.at_end() && !starts_with_word(cursor.peek(), {"end"})) {
        const SourceLine& line = cursor.peek();
        bool known = false;
        const bool read = field(line, known);
        if (!known)
            return cursor.fail(line.line, "unknown field '" + line.tokens[0].text + "' in " + what);
        if (!read)
            return false;
    }
    return take_end(cursor, what, opened_line);
}

}  // namespace zyn::module_writer
