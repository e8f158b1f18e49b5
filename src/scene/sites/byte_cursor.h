#pragma once
// ByteCursor: little-endian reads over bytes in memory that never pass their
// end. Scene-object files and their blocks come from modules and from
// servers (downloaded maps), so every count is checked against the bytes
// that remain before anything is sized from it. The first failed read or
// check makes the cursor fail for good and remembers what and where; the
// caller reads on and checks ok() once, then names the failure.

#include <cstddef>
#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::scene {

class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // Each read gives 0 (an empty string) once the cursor has failed.
    int32_t read_int();
    uint32_t read_uint();
    float read_float();
    uint8_t read_byte();
    // An int32 byte count, then that many bytes.
    void read_string(core::EngineString& value);
    // The next `count` bytes, or null (and the cursor fails) when fewer remain.
    const uint8_t* take(size_t count);

    // Fails unless at least `count` items of `item_size` bytes remain; a negative count fails too.
    bool expect_items(int64_t count, size_t item_size, const char* what);
    // Fails with this reason at the current position (the first failure is kept).
    void fail(const char* what);

    [[nodiscard]] bool ok() const { return m_failure == nullptr; }
    [[nodiscard]] size_t remaining() const { return m_size - m_position; }
    [[nodiscard]] size_t position() const { return m_position; }
    // The reason of the first failure, "" while ok.
    [[nodiscard]] const char* failure() const { return m_failure ? m_failure : ""; }
    // Where the first failure happened.
    [[nodiscard]] size_t failure_position() const { return m_failure_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
    const char* m_failure = nullptr;
    size_t m_failure_position = 0;
};

}  // namespace zyn::scene
