// zyn_brf_writer: builds a resource file from its readable description.
//   zyn_brf_writer <description.txt> <file.brf>

#include <cstdio>
#include <optional>
#include <string>

#include "brf_writer.h"
#include "platform/fs/file_system.h"

int main(int argc, char** argv)
{
    // Exit code 2 marks wrong usage, 1 a failed read, parse or write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description.txt> <file.brf>\n", argv[0]);
        return 2;
    }
    const std::optional<std::string> text = zyn::platform::read_file(argv[1]);
    if (!text) {
        std::fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    BrfDocument document;
    std::string error;
    // The input path doubles as the source name at the front of parse errors. Parsing comes before
    // write_file is called, so a faulty description leaves an existing output file as it was.
    if (!parse_brf_description(*text, argv[1], document, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!zyn::platform::write_file(argv[2], write_brf(document))) {
        std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
