#pragma once
// The array file (".zynarray") that keeps a script array from one run of the
// program to the next; its layout is drawn in array_file.cpp. The probes let
// the load operation tell a foreign file, a newer version and the element
// kind apart before it reads; each answers from the file's first words.

#include <cstdint>
#include <memory>
#include <string>

#include "core/math/position.h"
#include "core/text/engine_string.h"

namespace zyn::extension {

class MultiArray;

constexpr uint32_t kArrayFileMagic = 0x5A594E41;  // "ZYNA", most significant byte first
constexpr int32_t kArrayFileVersion = 1;

// The file opens and its first word is the magic.
[[nodiscard]] bool is_array_file(const core::EngineString& path);
// The words at offsets 4 and 8; -1 when the file does not open or is shorter.
[[nodiscard]] int32_t array_file_version(const core::EngineString& path);
[[nodiscard]] int32_t array_file_kind(const core::EngineString& path);

// Reads an array of the expected kind. The result is invalid (and one
// warning names the reason) for a file that cannot be read, a wrong magic,
// a newer version, another kind, invalid sizes, more than the entry bound,
// or data that ends before its elements do: nothing half-loaded is kept.
[[nodiscard]] std::unique_ptr<MultiArray> load_array_file(const core::EngineString& path, int32_t expected_kind);

// Element records: the writers append an element's bytes (no length), the
// readers decode a record of `length` bytes; false when it is too short
// for its kind. A string ends at its first zero byte; a position is read
// back with its rotation orthonormalised around the forward row.
void write_int_element(std::string& out, int32_t value);
void write_string_element(std::string& out, const core::EngineString& value);
void write_position_element(std::string& out, const core::Position& value);
[[nodiscard]] bool read_int_element(const char* bytes, int32_t length, int32_t& value);
[[nodiscard]] bool read_string_element(const char* bytes, int32_t length, core::EngineString& value);
[[nodiscard]] bool read_position_element(const char* bytes, int32_t length, core::Position& value);

}  // namespace zyn::extension
