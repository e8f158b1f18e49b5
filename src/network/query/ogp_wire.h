#pragma once
// The field types of server-query datagrams: variable-size integers, flag
// arrays and strings, written into a bounded buffer that cuts the answer at
// its end, and read from a request that is zero-padded past its end.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zyn::network {

// A flag array of up to N bytes; each byte holds seven flags (bit 7 of a
// wire byte only says that another byte follows).
template <int N>
struct OgpFlags {
    std::array<uint8_t, N> bytes{};

    [[nodiscard]] bool has(int flag) const
    {
        const int byte = flag / 8;
        return byte < N && (bytes[static_cast<size_t>(byte)] >> (flag % 8) & 1) != 0;
    }
    void set(int flag, bool on = true)
    {
        const int byte = flag / 8;
        if (byte >= N || flag % 8 == 7)
            return;
        const auto bit = static_cast<uint8_t>(1u << (flag % 8));
        auto& target = bytes[static_cast<size_t>(byte)];
        target = on ? static_cast<uint8_t>(target | bit) : static_cast<uint8_t>(target & ~bit);
    }
    [[nodiscard]] OgpFlags masked(const OgpFlags& mask) const
    {
        OgpFlags out;
        for (size_t i = 0; i < bytes.size(); ++i)
            out.bytes[i] = static_cast<uint8_t>(bytes[i] & mask.bytes[i] & 0x7F);
        return out;
    }
};

class OgpWriter {
public:
    OgpWriter(uint8_t* begin, uint8_t* end) : m_begin(begin), m_cursor(begin), m_end(end) {}

    void byte(uint8_t value) { raw(&value, 1); }
    void u16(uint16_t value);
    void u32(uint32_t value);
    void var_uint(uint32_t value);
    void var_sint(int32_t value);
    template <int N>
    void flags(const OgpFlags<N>& value)
    {
        flag_bytes(value.bytes.data(), N);
    }
    // Zero-terminated; without utf8 every character becomes one byte and a
    // character above 255 becomes '?'.
    void string(std::string_view utf8_text, bool utf8);
    void raw(const void* bytes, size_t count);

    // Once something did not fit, the answer ends at the buffer's end and
    // nothing more is written.
    [[nodiscard]] bool full() const { return m_full; }
    [[nodiscard]] size_t size() const { return static_cast<size_t>(m_cursor - m_begin); }
    [[nodiscard]] uint8_t* begin() const { return m_begin; }

private:
    void flag_bytes(const uint8_t* bytes, int count);

    uint8_t* m_begin;
    uint8_t* m_cursor;
    uint8_t* m_end;
    bool m_full = false;
};

// Reads a request; the bytes behind its end read as zero and the reader
// notes that it went past the end.
class OgpReader {
public:
    explicit OgpReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    [[nodiscard]] uint8_t byte();
    [[nodiscard]] uint16_t u16();
    [[nodiscard]] uint32_t u32();
    template <int N>
    [[nodiscard]] OgpFlags<N> flags()
    {
        OgpFlags<N> out;
        read_flag_bytes(out.bytes.data(), N);
        return out;
    }
    [[nodiscard]] size_t offset() const { return m_offset; }
    [[nodiscard]] bool past_end() const { return m_offset > m_bytes.size(); }

private:
    void read_flag_bytes(uint8_t* out, int count);

    std::span<const uint8_t> m_bytes;
    size_t m_offset = 0;
};

}  // namespace zyn::network
