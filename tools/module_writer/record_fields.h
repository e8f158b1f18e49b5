#pragma once
// The body of a record in a module source: a line per field, "<key>
// <values...>", until the record's "end". Fields left out keep their
// defaults; a key the record does not have is an error, so a misspelt field
// is never silently dropped.

#include <functional>
#include <string>

#include "source_text.h"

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

}  // namespace zyn::module_writer
