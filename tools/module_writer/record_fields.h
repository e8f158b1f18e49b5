#pragma once
// The body of a record in a module source: a line per field, "<key>
// <values...>", until the record's "end". Fields left out keep their
// defaults; a key the record does not have is an error, so a misspelt field
// is never silently dropped.

#include <functional>
#include <cstdint>
#include <string>

#include "module_names.h"
#include "source_text.h"
#include "statement_compiler.h"

namespace zyn::module_writer {

// Calls `field` for each line of the body up to its "end" (taken). `field`
// returns false on an error it reported, or when the key is not one of the
// record's; then this reports "unknown field" and stops.
using FieldHandler = std::function<bool(const SourceLine& line, bool& known)>;
[[nodiscard]] bool read_record_body(SourceCursor& cursor, const std::string& what, int opened_line,
                                    const FieldHandler& field);

// Reads a record's first line, "<keyword> <id> "<name>"" and, when `plural`
// is given, a "<plural name>" after it.
[[nodiscard]] bool read_record_head(SourceCursor& cursor, const SourceLine& head, const char* keyword, std::string& id,
                                    std::string& name, std::string* plural = nullptr);

// A field of one number or id: "<key> <value>".
[[nodiscard]] bool read_single_integer(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names,
                                       int64_t& value);

// Compiles a file of records, each opened by a line that starts with
// `keyword`: `compile_record` (head line, text) reads the rest of one and
// appends its text. The file's text is `header`, the record count on a
// line, then the records.
template <typename CompileRecord>
bool compile_record_file(SourceCursor& cursor, const char* keyword, const std::string& header, std::string& text,
                         CompileRecord compile_record)
{
    std::string records;
    int32_t count = 0;
    while (!cursor.at_end()) {
        const SourceLine& head = cursor.take();
        if (!starts_with_word(head, {keyword}))
            return cursor.fail(head.line,
                               std::string("'") + keyword + "' expected, found '" + head.tokens[0].text + "'");
        if (!compile_record(head, records))
            return false;
        ++count;
    }
    text = header + std::to_string(count) + "\n" + records;
    return true;
}

}  // namespace zyn::module_writer
