#pragma once
// LineFileReader: a text file as a list of lines, for files whose format is
// line-based (module.ini). Every line feed ends a line, so a file that ends
// with one gives a final empty line; the CR of a CR LF pair is dropped.

#include <cstdio>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::core {

class LineFileReader {
public:
    LineFileReader() = default;
    ~LineFileReader();
    LineFileReader(const LineFileReader&) = delete;
    LineFileReader& operator=(const LineFileReader&) = delete;

    // Closes any open file first; true when the file opened.
    [[nodiscard]] bool open(const EngineString& path);
    // The lines from the current position to the end of the file, in order;
    // empty when no file is open.
    [[nodiscard]] std::vector<EngineString> read_lines();
    void close();

private:
    FILE* m_file = nullptr;
};

}  // namespace zyn::core
