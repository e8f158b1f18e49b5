#pragma once
// The key of a once-only front-end's call, built without formatting: the
// prefix, the format's text and the value of every argument the format
// takes (a string by its bytes). The same key always formats to the same
// text, so a call whose key was seen before is known to have been logged
// (or refused as a repeat) and is dropped before any formatting. A format
// that writes through an argument ("%n"), prints more than its arguments
// ("%m"), or takes arguments the key does not read (wide characters, long
// doubles, positional arguments), and a key too long for the buffer, give
// no key: such a call is formatted and checked by its text alone.

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zyn::core {

class LogOnceKey {
public:
    static constexpr size_t kCapacity = 1024;  // bytes; longer keys are not made

    // False when the call has no key (above). The arguments are read from a
    // copy of `args`, which the caller can still format from.
    [[nodiscard]] bool build(const char* prefix, const char* fmt, va_list args);
    [[nodiscard]] std::string_view view() const { return {m_bytes, m_size}; }

private:
    bool build_from(const char* prefix, const char* fmt, va_list& args);
    bool append(const void* bytes, size_t count);
    bool append_string(const char* text);
    template <class T>
    bool append_argument(va_list& args);

    char m_bytes[kCapacity];
    size_t m_size = 0;
};

}  // namespace zyn::core
