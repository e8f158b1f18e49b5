#include "core/files/file_stream.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <sys/types.h>

#include "core/log/log.h"
#include "platform/fs/file_system.h"

namespace zyn::core {

FileStreamBase::~FileStreamBase()
{
    if (m_writing)
        close_writer();
    else if (m_file)
        std::fclose(m_file);  // a direct reader its owner did not close
}

void FileStreamBase::open_or_fail(const EngineString& path)
{
    if (!open(path))
        fatal_error("Unable to open file %s", path.c_str());
}

bool FileStreamBase::close()
{
    m_failed = true;
    return true;
}

bool FileStreamBase::at_end() const { return m_buffer.get_read_pos() >= m_buffer.get_length(); }

void FileStreamBase::clear_buffer()
{
    m_buffer.clear();
    m_buffer.set_read_pos(0);
    // Bytes written after the clear must still reach the file.
    m_flushed_pos = 0;
}

void FileStreamBase::release_buffer()
{
    // A heap buffer never shrinks in place; a fresh string is inline again.
    m_buffer.~EngineString();
    new (&m_buffer) EngineString();
    m_flushed_pos = 0;
}

FILE* FileStreamBase::open_file(const EngineString& path, const char* mode)
{
    m_path = path;
    const std::string resolved = platform::resolve_path(path.c_str());
    // Linux opens a folder for reading; the original platform did not, and
    // its size would be nonsense.
    if (platform::folder_exists(resolved))
        return nullptr;
    return std::fopen(resolved.c_str(), mode);
}

namespace {

// Drops the CR of every CR LF pair in place, finding the CRs with memchr and
// moving the runs between them whole; answers the new length.
int32_t drop_crs_before_lfs(char* bytes, int32_t length)
{
    const char* const end = bytes + length;
    const char* read = bytes;
    char* write = bytes;
    while (read < end) {
        const char* cr = static_cast<const char*>(std::memchr(read, '\r', static_cast<size_t>(end - read)));
        if (cr == nullptr)
            cr = end;
        const bool pair = cr + 1 < end && cr[1] == '\n';
        const char* const run_end = pair || cr == end ? cr : cr + 1;  // a lone CR stays
        if (write != read)
            std::memmove(write, read, static_cast<size_t>(run_end - read));
        write += run_end - read;
        read = pair ? cr + 1 : run_end;
    }
    return static_cast<int32_t>(write - bytes);
}

}  // namespace

bool FileStreamBase::load_whole_file(const EngineString& path, bool text_mode)
{
    FILE* file = open_file(path, "rb");
    m_failed = file == nullptr;
    if (!file)
        return false;

    off_t size = -1;
    if (fseeko(file, 0, SEEK_END) == 0) {
        size = ftello(file);
        fseeko(file, 0, SEEK_SET);
    }
    // The buffer is an EngineString: its length and the terminator must fit in int32.
    if (size < 0 || size >= INT32_MAX) {
        log_warning("Unable to read file %s: its size is unknown or above 2 GB", path.c_str());
        std::fclose(file);
        m_failed = true;
        return false;
    }

    m_buffer.reserve_discard(static_cast<int32_t>(size));
    const size_t count = std::fread(m_buffer.data(), 1, static_cast<size_t>(size), file);
    std::fclose(file);

    int32_t length = static_cast<int32_t>(count);
    if (text_mode)
        length = drop_crs_before_lfs(m_buffer.data(), length);
    m_buffer.set_length(length);
    // A stream opened again reads the new file from its start.
    m_buffer.set_read_pos(0);
    return true;
}

bool FileStreamBase::open_for_writing(const EngineString& path, const char* mode)
{
    if (m_writing)
        close_writer();
    m_file = open_file(path, mode);
    if (!m_file) {
        m_failed = true;
        return false;
    }
    m_failed = false;
    m_writing = true;
    return true;
}

bool FileStreamBase::flush_buffer()
{
    if (!m_writing || m_flushed_pos >= m_buffer.get_length())
        return true;
    const char* bytes = m_buffer.c_str() + m_flushed_pos;
    size_t count = static_cast<size_t>(m_buffer.get_length() - m_flushed_pos);
    std::string translated;
    if (m_text_mode && std::memchr(bytes, '\n', count)) {
        translated.reserve(count + count / 8);
        for (size_t i = 0; i < count; ++i) {
            if (bytes[i] == '\n')
                translated.push_back('\r');
            translated.push_back(bytes[i]);
        }
        bytes = translated.data();
        count = translated.size();
    }
    const size_t written = std::fwrite(bytes, 1, count, m_file);
    m_flushed_pos = m_buffer.get_length();
    const bool ok = written == count && std::fflush(m_file) == 0;
    if (!ok)
        report_write_failure("write");
    return ok;
}

bool FileStreamBase::close_writer()
{
    if (!m_writing)
        return true;
    bool ok = !m_failed;  // an earlier failed write was reported when it happened
    ok = flush_buffer() && ok;
    if (std::fclose(m_file) != 0) {
        report_write_failure("close");
        ok = false;
    }
    m_file = nullptr;
    m_failed = true;
    m_writing = false;
    return ok;
}

void FileStreamBase::report_write_failure(const char* what)
{
    if (!m_failed)
        log_warning("Unable to %s file %s: %s", what, m_path.c_str(), std::strerror(errno));
    m_failed = true;
}

}  // namespace zyn::core
