// The binary dictionary file (".zyndict"). Every integer is 32-bit signed
// little-endian; the entries follow in key order, nothing between them:
//
//   offset  width  field
//   0       4      magic "ZYND" as a multi-character constant: bytes 44 4E 59 5A
//   4       4      version: 2 is written; any version up to 2 is read alike
//   8       4      entry count
//   12      ...    per entry: key length (4), value length (4), the key's
//                  bytes, the value's bytes (no terminators)
//
// Keys and values are kept whole, zero bytes included, both ways. A file
// whose count or lengths claim more bytes than it holds is refused whole.

#include <string>

#include "core/files/little_endian.h"
#include "core/log/log.h"
#include "extension/collections/key_value_dictionary.h"

namespace zyn::extension {

namespace {

constexpr uint32_t kMagic = 0x5A594E44;  // 'ZYND'
constexpr int32_t kVersion = 2;
constexpr size_t kDictionaryHeaderSize = 12;
constexpr size_t kEntryHeaderSize = 8;

void append_int(std::string& out, int32_t value)
{
    uint8_t bytes[4];
    core::store_le(bytes, static_cast<uint32_t>(value), 4);
    out.append(reinterpret_cast<const char*>(bytes), 4);
}

int32_t int_at(std::string_view bytes, size_t offset)
{
    return static_cast<int32_t>(core::load_le(reinterpret_cast<const uint8_t*>(bytes.data() + offset), 4));
}

core::EngineString whole_text(std::string_view bytes)
{
    core::EngineString text;
    text.append_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return text;
}

bool refuse(const char* source, const char* reason)
{
    core::log_warning("Dictionary file %s: %s", source, reason);
    return false;
}

}  // namespace

std::string encode_dictionary_binary(const core::KeyValueMap& entries)
{
    std::string out;
    append_int(out, static_cast<int32_t>(kMagic));
    append_int(out, kVersion);
    append_int(out, static_cast<int32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        const std::string_view key_text = core::KeyByteOrder::view(key);
        const std::string_view value_text = core::KeyByteOrder::view(value);
        append_int(out, static_cast<int32_t>(key_text.size()));
        append_int(out, static_cast<int32_t>(value_text.size()));
        out.append(key_text);
        out.append(value_text);
    }
    return out;
}

bool decode_dictionary_binary(std::string_view bytes, const char* source, core::KeyValueMap& entries)
{
    if (bytes.size() < kDictionaryHeaderSize)
        return refuse(source, "shorter than its header");
    if (static_cast<uint32_t>(int_at(bytes, 0)) != kMagic)
        return refuse(source, "not a dictionary file");
    if (int_at(bytes, 4) > kVersion)
        return refuse(source, "written by a newer version");
    const int32_t count = int_at(bytes, 8);
    // Every entry takes at least its two lengths, so the count is bounded by the size.
    if (count < 0 || static_cast<size_t>(count) > (bytes.size() - kDictionaryHeaderSize) / kEntryHeaderSize)
        return refuse(source, "entry count beyond the end of the file");
    size_t at = kDictionaryHeaderSize;
    for (int32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < kEntryHeaderSize)
            return refuse(source, "entry beyond the end of the file");
        const int32_t key_length = int_at(bytes, at);
        const int32_t value_length = int_at(bytes, at + 4);
        at += kEntryHeaderSize;
        const size_t left = bytes.size() - at;
        if (key_length < 0 || value_length < 0 ||
            static_cast<size_t>(key_length) + static_cast<size_t>(value_length) > left)
            return refuse(source, "entry length beyond the end of the file");
        const core::EngineString key = whole_text(bytes.substr(at, static_cast<size_t>(key_length)));
        at += static_cast<size_t>(key_length);
        entries.insert_or_assign(key, whole_text(bytes.substr(at, static_cast<size_t>(value_length))));
        at += static_cast<size_t>(value_length);
    }
    return true;
}

}  // namespace zyn::extension
