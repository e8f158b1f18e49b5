/*
 * Reads a file in binary mode through C stdio and splits it at line feeds. One partial line is
 * carried from each 4096-byte piece to the next, so a line or a CR LF pair may straddle two
 * pieces.
 */
#include "core/files/line_file_reader.h"

#include <string>

#include "platform/fs/file_system.h"

namespace zyn::core {

LineFileReader::~LineFileReader() { close(); }

bool LineFileReader::open(const EngineString& path)
{
    close();
    const std::string resolved = platform::resolve_path(path.c_str());
    if (platform::folder_exists(resolved))
        return false;
    m_file = std::fopen(resolved.c_str(), "rb");
    return m_file != nullptr && !std::ferror(m_file);
}

std::vector<EngineString> LineFileReader::read_lines()
{
    std::vector<EngineString> lines;
    if (!m_file)
        return lines;
    EngineString line;
    char piece[4096];
    size_t count = 0;
    while ((count = std::fread(piece, 1, sizeof piece, m_file)) > 0) {
        size_t start = 0;
        for (size_t i = 0; i < count; ++i) {
            if (piece[i] != '\n')
                continue;
            // With "ab\r\ncd" the line feed is at i = 3, so "ab\r" is appended, cut to "ab" and
            // stored, and start becomes 4.
            line.append_bytes(piece + start, static_cast<int32_t>(i - start));
            const int32_t length = line.get_length();
            if (length > 0 && line[length - 1] == '\r')
                line.set_length(length - 1);
            lines.push_back(line);
            line.clear();
            start = i + 1;
        }
        line.append_bytes(piece + start, static_cast<int32_t>(count - start));
    }
    // Pushed even when empty, so an empty file gives one empty line.
    lines.push_back(line);
    return lines;
}

void LineFileReader::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

}  // namespace zyn::core
