#pragma once
// FileStreamBase: the one interface of typed reads and writes that every data
// file goes through. Each class of the family fixes one encoding (binary
// little-endian or blank-separated text tokens) and one way of reaching the
// file:
//   BinaryFileReader, TextFileReader  whole file read into the buffer at open
//   DirectFileReader                  binary, read straight from the file
//   BinaryFileWriter, TextFileWriter  everything collected in the buffer,
//                                     written on flush and close
//   ChecksumFileWriter                binary, straight to the file, byte sum kept
// An operation a class does not support does nothing (a read then leaves its
// target unchanged). Streams live by value; nothing deletes one through a
// FileStreamBase pointer, so the destructor is protected and not virtual.

#include <cstdint>
#include <cstdio>

#include "core/text/engine_string.h"

namespace zyn::core {

class FileStreamBase {
public:
    FileStreamBase(const FileStreamBase&) = delete;  // owns its FILE
    FileStreamBase& operator=(const FileStreamBase&) = delete;

    // Writes; a stream copy is the source's bytes from its read position.
    virtual void write_stream(const FileStreamBase& source) {}
    virtual void write_float(float value) {}
    virtual void write_bool(bool value) {}
    virtual void write_uint64(uint64_t value) {}
    virtual void write_int64(int64_t value) {}
    virtual void write_uint(uint32_t value) {}
    virtual void write_int(int32_t value) {}
    virtual void write_uint8(uint8_t value) {}
    virtual void write_cstr(const char* text) {}
    virtual void write_token(const EngineString& text) {}

    // Reads; the target of a stream copy gets its buffer replaced.
    virtual void read_stream(FileStreamBase& target) {}
    virtual void read_float(float& value) {}
    virtual void read_bool(bool& value) {}
    virtual void read_uint64(uint64_t& value) {}
    virtual void read_int64(int64_t& value) {}
    virtual void read_uint(uint32_t& value) {}
    virtual void read_int(int32_t& value) {}
    virtual void read_uint8(uint8_t& value) {}
    virtual void read_string(EngineString& value) {}

    // Opens through `open`; a failure ends the program with "Unable to open file <path>".
    void open_or_fail(const EngineString& path);
    // Paths may use '\' and any letter case (module data); `get_path` keeps them as given.
    [[nodiscard]] virtual bool open(const EngineString& path) = 0;
    // Writers: flush and close the file; false when a byte written since open
    // did not reach the file (logged). Readers: only marks the stream closed.
    virtual bool close();
    [[nodiscard]] virtual bool at_end() const;
    // Writers: hands the unflushed part of the buffer to the file; false (and
    // one log line) when not all of it was written.
    virtual bool flush() { return true; }

    [[nodiscard]] bool is_ok() const { return !m_failed; }
    void clear_buffer();    // empties the buffer and rewinds; storage kept
    void release_buffer();  // the same, and heap storage given back
    void rewind() { m_buffer.set_read_pos(0); }
    void set_auto_flush(bool auto_flush) { m_auto_flush = auto_flush; }
    [[nodiscard]] bool get_auto_flush() const { return m_auto_flush; }

    [[nodiscard]] const EngineString& get_path() const { return m_path; }
    // Readers: the file's content, read cursor = read position. Writers: every byte written.
    [[nodiscard]] const EngineString& get_buffer() const { return m_buffer; }
    [[nodiscard]] EngineString& get_buffer() { return m_buffer; }
    [[nodiscard]] bool is_writing() const { return m_writing; }

protected:
    FileStreamBase() = default;
    ~FileStreamBase();

    // Opens the resolved path in `mode`; sets m_path to the path as given.
    [[nodiscard]] FILE* open_file(const EngineString& path, const char* mode);
    // Readers: the whole file into m_buffer (read position untouched). Text
    // mode drops the CR of every CR LF pair, as the original platform's text
    // mode did, so module files written there read the same.
    bool load_whole_file(const EngineString& path, bool text_mode);
    // Writers: opens for writing ("wb", "w" or "a"); the buffer and its flushed position are kept.
    bool open_for_writing(const EngineString& path, const char* mode);
    // Writers: writes the buffer from its flushed position to its end with one fwrite and flushes
    // the file; in text mode every line feed goes out as CR LF, as the
    // original platform's text mode wrote it.
    bool flush_buffer();
    // Writers: flush, close, mark closed; false when anything written was lost.
    bool close_writer();
    // Writers: logs a write failure once and makes is_ok false until the next open.
    void report_write_failure(const char* what);

    EngineString m_path;        // the path given to the last open
    bool m_auto_flush = false;  // text writers: flush after every value
    int32_t m_flushed_pos = 0;  // writers: bytes of m_buffer handed to the file
    EngineString m_buffer;      // see get_buffer
    FILE* m_file = nullptr;     // the open file, if any
    bool m_failed = true;       // closed, last open failed, or a read past the end / failed write since
    bool m_writing = false;     // writers: open for writing
    bool m_text_mode = false;   // writers: line feeds go to the file as CR LF
};

}  // namespace zyn::core
