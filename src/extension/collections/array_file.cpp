// The array file. Every integer is 32-bit little-endian; written and read as
// bytes, without translation:
//
//   offset   width  field
//   0        4      magic: the value "ZYNA" (most significant byte first), on disk 41 4E 59 5A
//   4        4      version: 1 is written; any version up to 1 is read
//   8        4      element kind: 0 int, 1 string, 2 position
//   12       4      dimension count n, 1..14
//   16       4 x n  the sizes, dimension 0 first
//   16 + 4n  ...    the elements in row-major order (the last index fastest),
//                   each a signed 32-bit length L and L bytes:
//                     int       L = 4, the value
//                     string    L = its byte count, the bytes (no terminator)
//                     position  L = 36, nine floats: origin x, y, z,
//                               forward x, y, z, up x, y, z (side not stored)
//
// Reading, a record with L <= 0 leaves its element new; an int record under
// 4 bytes or a position record under 36 is corrupt. Since every element
// takes at least its length word, a file whose sizes claim more elements
// than its bytes can hold is refused before anything is built.

#include "extension/collections/array_file.h"

#include <cstdio>
#include <optional>

#include "core/files/little_endian.h"
#include "core/log/log.h"
#include "extension/collections/multi_array.h"
#include "platform/fs/file_system.h"

namespace zyn::extension {

namespace {

constexpr size_t kHeaderSize = 16;
constexpr int32_t kIntRecordSize = 4;
constexpr int32_t kPositionRecordSize = 36;

std::string resolved(const core::EngineString& path) { return platform::resolve_path(path.c_str()); }

void append_word(std::string& out, uint32_t value)
{
    uint8_t bytes[4];
    core::store_le(bytes, value, 4);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

uint32_t word_at(const char* bytes)
{
    return static_cast<uint32_t>(core::load_le(reinterpret_cast<const uint8_t*>(bytes), 4));
}

// The 32-bit word at a byte offset of the file, without reading the rest.
std::optional<uint32_t> read_array_file_word(const core::EngineString& path, long offset)
{
    std::FILE* file = std::fopen(resolved(path).c_str(), "rb");
    if (file == nullptr)
        return std::nullopt;
    uint8_t bytes[4];
    const bool read = std::fseek(file, offset, SEEK_SET) == 0 && std::fread(bytes, 1, 4, file) == 4;
    std::fclose(file);
    if (!read)
        return std::nullopt;
    return static_cast<uint32_t>(core::load_le(bytes, 4));
}

void write_element(std::string& out, int32_t value) { write_int_element(out, value); }
void write_element(std::string& out, const core::EngineString& value) { write_string_element(out, value); }
void write_element(std::string& out, const core::Position& value) { write_position_element(out, value); }
bool read_element(const char* bytes, int32_t length, int32_t& value) { return read_int_element(bytes, length, value); }
bool read_element(const char* bytes, int32_t length, core::EngineString& value)
{
    return read_string_element(bytes, length, value);
}
bool read_element(const char* bytes, int32_t length, core::Position& value)
{
    return read_position_element(bytes, length, value);
}

// Reads the file into an array of one element type; null with the reason
// logged when the file is not a whole array of that kind.
template <class Element>
std::unique_ptr<MultiArray> read_array(const core::EngineString& path, std::string_view bytes)
{
    auto refuse = [&path](const char* reason) -> std::unique_ptr<MultiArray> {
        core::log_warning("Array file %s: %s", path.c_str(), reason);
        return nullptr;
    };
    if (bytes.size() < kHeaderSize)
        return refuse("shorter than its header");
    if (word_at(bytes.data()) != kArrayFileMagic)
        return refuse("not an array file");
    if (static_cast<int32_t>(word_at(bytes.data() + 4)) > kArrayFileVersion)
        return refuse("written by a newer version");
    if (static_cast<int32_t>(word_at(bytes.data() + 8)) != TypedArray<Element>::kKind)
        return refuse("holds another kind of element");
    const auto dimension_count = static_cast<int32_t>(word_at(bytes.data() + 12));
    if (dimension_count < 1 || dimension_count > kMaxArrayDimensions)
        return refuse("invalid dimension count");
    size_t at = kHeaderSize;
    if (bytes.size() - at < 4 * static_cast<size_t>(dimension_count))
        return refuse("ends within its sizes");
    std::vector<int32_t> sizes(static_cast<size_t>(dimension_count));
    int64_t elements = 1;
    for (int32_t& size : sizes) {
        size = static_cast<int32_t>(word_at(bytes.data() + at));
        at += 4;
    }
    if (!array_dimensions_are_valid(sizes))
        return refuse("invalid sizes");
    for (const int32_t size : sizes)
        elements *= size;  // bounded by the entry count just checked
    if (static_cast<int64_t>((bytes.size() - at) / 4) < elements)
        return refuse("ends before its elements");

    auto array = std::make_unique<TypedArray<Element>>(sizes);
    bool whole = true;
    array->for_each_element([&](Element& element) {
        if (!whole)
            return;
        if (bytes.size() - at < 4) {
            whole = false;
            return;
        }
        const auto length = static_cast<int32_t>(word_at(bytes.data() + at));
        at += 4;
        if (length <= 0)
            return;
        if (static_cast<size_t>(length) > bytes.size() - at || !read_element(bytes.data() + at, length, element)) {
            whole = false;
            return;
        }
        at += static_cast<size_t>(length);
    });
    if (!whole)
        return refuse("an element record is cut short or beyond the end of the file");
    return array;
}

}  // namespace

void write_int_element(std::string& out, int32_t value) { append_word(out, static_cast<uint32_t>(value)); }

void write_string_element(std::string& out, const core::EngineString& value)
{
    out.append(value.c_str(), static_cast<size_t>(value.get_length()));
}

void write_position_element(std::string& out, const core::Position& value)
{
    const float numbers[] = {value.origin.x, value.origin.y, value.origin.z, value.f.x, value.f.y,
                             value.f.z,      value.u.x,      value.u.y,      value.u.z};
    for (const float number : numbers)
        append_word(out, core::float_bits(number));
}

bool read_int_element(const char* bytes, int32_t length, int32_t& value)
{
    if (length < kIntRecordSize)
        return false;
    value = static_cast<int32_t>(word_at(bytes));
    return true;
}

bool read_string_element(const char* bytes, int32_t length, core::EngineString& value)
{
    int32_t end = 0;
    while (end < length && bytes[end] != '\0')
        ++end;
    value.clear();
    value.append_bytes(bytes, end);
    return true;
}

bool read_position_element(const char* bytes, int32_t length, core::Position& value)
{
    if (length < kPositionRecordSize)
        return false;
    float numbers[9];
    for (int32_t i = 0; i < 9; ++i)
        numbers[i] = core::float_from_bits(word_at(bytes + 4 * i));
    value.origin = {numbers[0], numbers[1], numbers[2], value.origin.w};
    value.f = {numbers[3], numbers[4], numbers[5], value.f.w};
    value.u = {numbers[6], numbers[7], numbers[8], value.u.w};
    value.orthonormalize();
    return true;
}

template <class Element>
bool TypedArray<Element>::save(const core::EngineString& path) const
{
    if (!is_valid())
        return false;
    std::string out;
    append_word(out, kArrayFileMagic);
    append_word(out, static_cast<uint32_t>(kArrayFileVersion));
    append_word(out, static_cast<uint32_t>(kKind));
    append_word(out, static_cast<uint32_t>(dimension_count()));
    for (const int32_t size : m_dimensions)
        append_word(out, static_cast<uint32_t>(size));
    std::string record;
    for_each_element([&](const Element& element) {
        record.clear();
        write_element(record, element);
        append_word(out, static_cast<uint32_t>(record.size()));
        out.append(record);
    });
    return platform::write_file(resolved(path), out);
}

template bool TypedArray<int32_t>::save(const core::EngineString&) const;
template bool TypedArray<core::EngineString>::save(const core::EngineString&) const;
template bool TypedArray<core::Position>::save(const core::EngineString&) const;

bool is_array_file(const core::EngineString& path)
{
    const std::optional<uint32_t> magic = read_array_file_word(path, 0);
    return magic && *magic == kArrayFileMagic;
}

int32_t array_file_version(const core::EngineString& path)
{
    return static_cast<int32_t>(read_array_file_word(path, 4).value_or(static_cast<uint32_t>(-1)));
}

int32_t array_file_kind(const core::EngineString& path)
{
    return static_cast<int32_t>(read_array_file_word(path, 8).value_or(static_cast<uint32_t>(-1)));
}

std::unique_ptr<MultiArray> load_array_file(const core::EngineString& path, int32_t expected_kind)
{
    const std::optional<std::string> bytes = platform::read_file(resolved(path));
    std::unique_ptr<MultiArray> array;
    if (!bytes) {
        core::log_warning("Array file %s: cannot be read", path.c_str());
    } else if (expected_kind == kIntElements) {
        array = read_array<int32_t>(path, *bytes);
    } else if (expected_kind == kStringElements) {
        array = read_array<core::EngineString>(path, *bytes);
    } else if (expected_kind == kPositionElements) {
        array = read_array<core::Position>(path, *bytes);
    }
    if (array == nullptr) {
        // An invalid array of the expected kind stands for what could not be read.
        array = make_array(expected_kind, {});
    }
    return array;
}

}  // namespace zyn::extension
