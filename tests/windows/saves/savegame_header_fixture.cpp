/*
 * Builds the header as one byte string, appending each field in the order it is read. Numbers are
 * copied as they lie in memory, without padding between them; a text is its four-byte length
 * followed by its characters, with no closing zero.
 */
#include "windows/saves/savegame_header_fixture.h"

namespace zyn::windows {

namespace {

void append_header_bytes(std::string& bytes, const void* value, size_t size)
{
    bytes.append(static_cast<const char*>(value), size);
}

void append_header_text(std::string& bytes, const std::string& text)
{
    const auto length = static_cast<int32_t>(text.size());
    append_header_bytes(bytes, &length, sizeof(length));
    bytes += text;
}

}  // namespace

std::string savegame_header_bytes(const SavegameHeaderFixture& header)
{
    std::string bytes;
    append_header_bytes(bytes, &header.magic, sizeof(header.magic));
    append_header_bytes(bytes, &header.version, sizeof(header.version));
    append_header_bytes(bytes, &header.module_version, sizeof(header.module_version));
    append_header_text(bytes, header.save_name);
    append_header_text(bytes, "Aldric");
    // The level and the player name are the same in every header.
    const int32_t level = 7;
    append_header_bytes(bytes, &level, sizeof(level));
    append_header_bytes(bytes, &header.hours, sizeof(header.hours));
    bytes += "state";
    return bytes;
}

}  // namespace zyn::windows
