/*
 * Builds a table in which each entry holds a write call, the bytes it must produce and a read that
 * checks the value again. The callbacks work on FileStreamBase, so one entry can be run against
 * different writers and readers. Numbers are stored low byte first, and strings and stream copies
 * as a 32-bit count followed by that many bytes. The entries don't depend on each other, so they
 * can be run singly or one after another in one file, as long as reading keeps the order of
 * writing.
 */
#pragma once
// Every kind of value the binary streams carry, with the exact bytes it must
// have in a file. The writers' tests compare against the bytes, the readers'
// tests read the bytes back; one table keeps both sides on one layout.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/file_stream.h"

namespace zyn::core {

// The entries are filled in by position, so the order of the fields matters. The last one has a
// default, and an entry names it only to turn it off.
struct BinaryGoldenCase {
    const char* name;
    std::function<void(FileStreamBase&)> write;
    // A std::string holds the bytes because its length is kept apart from its content, and many
    // cases contain zero bytes.
    std::string bytes;
    std::function<void(FileStreamBase&)> read_and_check;  // reads one value and EXPECTs it
    bool direct_reader_supports = true;                   // DirectFileReader has no stream copy
};

// Takes int, not char, since a value such as 0xFF in braces would be a narrowing error where char
// is signed. The cast keeps the low eight bits, so 200 becomes the byte 0xC8. Zeros are kept like
// other values.
inline std::string bytes_of(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// Makes a new table on each call, so a caller owns its copy and may keep it.
inline std::vector<BinaryGoldenCase> binary_golden_cases()
{
    using S = FileStreamBase;
    std::vector<BinaryGoldenCase> cases = {
        {"float 0.5", [](S& s) { s.write_float(0.5f); }, bytes_of({0x00, 0x00, 0x00, 0x3F}),
         [](S& s) {
             // As an IEEE 754 single, 0.5 is 0x3F000000, which gives 00 00 00 3F in the file.
             // Comparing exactly is right here, as the same bits must come back.
             float v = 9.0f;
             s.read_float(v);
             EXPECT_EQ(v, 0.5f);
         }},
        {"float -1", [](S& s) { s.write_float(-1.0f); }, bytes_of({0x00, 0x00, 0x80, 0xBF}),
         [](S& s) {
             float v = 9.0f;
             s.read_float(v);
             EXPECT_EQ(v, -1.0f);
         }},
        {"float infinity", [](S& s) { s.write_float(INFINITY); }, bytes_of({0x00, 0x00, 0x80, 0x7F}),
         [](S& s) {
             float v = 9.0f;
             s.read_float(v);
             // Infinity equals itself, so a plain comparison works; it would not for NaN.
             EXPECT_EQ(v, INFINITY);
         }},
        {"bool true", [](S& s) { s.write_bool(true); }, bytes_of({0x01}),
         [](S& s) {
             bool v = false;
             s.read_bool(v);
             EXPECT_TRUE(v);
         }},
        {"bool false", [](S& s) { s.write_bool(false); }, bytes_of({0x00}),
         [](S& s) {
             bool v = true;
             s.read_bool(v);
             EXPECT_FALSE(v);
         }},
        {"uint64", [](S& s) { s.write_uint64(0x0102030405060708ull); },
         bytes_of({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
         [](S& s) {
             // All eight bytes differ, so swapped halves or a reversed order can't go unnoticed.
             uint64_t v = 0;
             s.read_uint64(v);
             EXPECT_EQ(v, 0x0102030405060708ull);
         }},
        {"uint64 max", [](S& s) { s.write_uint64(UINT64_MAX); },
         bytes_of({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](S& s) {
             uint64_t v = 0;
             s.read_uint64(v);
             EXPECT_EQ(v, UINT64_MAX);
         }},
        {"int64 -2", [](S& s) { s.write_int64(-2); }, bytes_of({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
         [](S& s) {
             // In two's complement -2 is all ones except the lowest bit, so the first byte is 0xFE
             // and the other seven are 0xFF.
             int64_t v = 0;
             s.read_int64(v);
             EXPECT_EQ(v, -2);
         }},
        {"uint32 max", [](S& s) { s.write_uint(4294967295u); }, bytes_of({0xFF, 0xFF, 0xFF, 0xFF}),
         [](S& s) {
             uint32_t v = 0;
             s.read_uint(v);
             EXPECT_EQ(v, 4294967295u);
         }},
        {"int32", [](S& s) { s.write_int(0x12345678); }, bytes_of({0x78, 0x56, 0x34, 0x12}),
         [](S& s) {
             int32_t v = 0;
             s.read_int(v);
             EXPECT_EQ(v, 0x12345678);
         }},
        {"int32 min", [](S& s) { s.write_int(INT32_MIN); }, bytes_of({0x00, 0x00, 0x00, 0x80}),
         [](S& s) {
             // INT32_MIN is 0x80000000: only the sign bit is set, and it lands in the last byte.
             int32_t v = 0;
             s.read_int(v);
             EXPECT_EQ(v, INT32_MIN);
         }},
        {"uint8", [](S& s) { s.write_uint8(200); }, bytes_of({0xC8}),
         [](S& s) {
             // 200 lies above 127, so a trip through a signed byte would show as -56.
             uint8_t v = 0;
             s.read_uint8(v);
             EXPECT_EQ(v, 200);
         }},
        {"empty cstr", [](S& s) { s.write_cstr(""); }, bytes_of({0x00, 0x00, 0x00, 0x00}),
         [](S& s) {
             // The variable starts with text, because an empty string must replace the old content
             // and not just add nothing to it.
             EngineString v("old");
             s.read_string(v);
             EXPECT_EQ(v.get_length(), 0);
         }},
        {"cstr", [](S& s) { s.write_cstr("ab c"); }, bytes_of({0x04, 0x00, 0x00, 0x00, 'a', 'b', ' ', 'c'}),
         [](S& s) {
             // The count of 4 covers the space and leaves out the terminating zero, which is not
             // stored.
             EngineString v;
             s.read_string(v);
             EXPECT_TRUE(v.equals_cstr("ab c"));
         }},
        {"empty token", [](S& s) { s.write_token(EngineString()); }, bytes_of({0x00, 0x00, 0x00, 0x00}),
         [](S& s) {
             EngineString v("old");
             s.read_string(v);
             EXPECT_EQ(v.get_length(), 0);
         }},
    };

    // A token of 100 bytes: longer than the inline buffer of a string.
    const std::string long_text(100, 'q');
    // The callbacks copy long_text, because the table outlives this function and a reference would
    // dangle.
    cases.push_back({"long token", [long_text](S& s) { s.write_token(EngineString(long_text.c_str())); },
                     bytes_of({100, 0, 0, 0}) + long_text,
                     [long_text](S& s) {
                         EngineString v;
                         s.read_string(v);
                         EXPECT_EQ(std::string(v.c_str(), v.get_length()), long_text);
                         // The string that was filled starts with its own read position at 0,
                         // ready to be read from its beginning.
                         EXPECT_EQ(v.get_read_pos(), 0);
                     }});

    // A stream copy carries the source's bytes from its read position.
    cases.push_back({"stream copy",
                     [](S& s) {
                         BinaryFileWriter source;
                         source.get_buffer().append_cstr("hello");
                         // With the position at 2, "hello" has 3 bytes left, so the file gets the
                         // count 3 and "llo". Writing must not move the source's position, which
                         // the check after it confirms.
                         source.get_buffer().set_read_pos(2);
                         s.write_stream(source);
                         EXPECT_EQ(source.get_buffer().get_read_pos(), 2);
                     },
                     bytes_of({0x03, 0x00, 0x00, 0x00, 'l', 'l', 'o'}),
                     [](S& s) {
                         BinaryFileWriter target;
                         // Old content in the target shows that reading a stream copy replaces the
                         // buffer instead of appending to it.
                         target.get_buffer().append_cstr("old content");
                         s.read_stream(target);
                         EXPECT_EQ(std::string(target.get_buffer().c_str(), target.get_buffer().get_length()), "llo");
                     },
                     false});
    return cases;
}

}  // namespace zyn::core
