/*
 * Builds a byte key that identifies a log call by its prefix, format and argument values, so that
 * a repeated call can be recognised without formatting its text. build copies the argument list
 * and build_from walks the format, using the helpers here to learn which type each conversion
 * takes and appending that argument's raw bytes. When a format cannot be followed or the key does
 * not fit, the result is false and the contents must not be used; the once-only front-ends then
 * compare the formatted text instead.
 */
#include "core/log/log_once_key.h"

#include <cstring>

namespace zyn::core {

namespace {

// What a conversion takes from the arguments.
enum class Argument {
    int_value,
    long_value,
    long_long_value,
    size_value,
    intmax_value,
    ptrdiff_value,
    double_value,
    string,
    pointer,
    unsupported
};

// The length modifiers a conversion may carry, folded to the argument they select.
enum class Length { none, half, long_one, long_two, size, intmax, ptrdiff, long_double };

Length read_length(const char*& p)
{
    switch (*p) {
    case 'h':
        // "hh" is stepped over whole; otherwise the second 'h' would be taken for the conversion
        // character.
        p += p[1] == 'h' ? 2 : 1;
        return Length::half;  // char and short arrive as int
    case 'l':
        if (p[1] == 'l') {
            p += 2;
            return Length::long_two;
        }
        ++p;
        return Length::long_one;
    case 'q':
        ++p;
        return Length::long_two;
    case 'z':
        ++p;
        return Length::size;
    case 'j':
        ++p;
        return Length::intmax;
    case 't':
        ++p;
        return Length::ptrdiff;
    case 'L':
        ++p;
        return Length::long_double;
    default:
        return Length::none;
    }
}

Argument integer_argument(Length length)
{
    switch (length) {
    case Length::none:
    case Length::half:
        return Argument::int_value;
    case Length::long_one:
        return Argument::long_value;
    case Length::long_two:
        return Argument::long_long_value;
    case Length::size:
        return Argument::size_value;
    case Length::intmax:
        return Argument::intmax_value;
    case Length::ptrdiff:
        return Argument::ptrdiff_value;
    case Length::long_double:
        return Argument::unsupported;
    }
    return Argument::unsupported;
}

Argument argument_of(char conversion, Length length)
{
    switch (conversion) {
    case 'd':
    case 'i':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return integer_argument(length);
    case 'c':
        // "%lc" takes a wint_t rather than an int, so it is refused.
        return length == Length::none ? Argument::int_value : Argument::unsupported;
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        // A float arrives as a double, and 'l' changes nothing here: "%lf" reads the same argument
        // as "%f". With 'L' the argument is a long double, which is not keyed.
        return length == Length::none || length == Length::long_one ? Argument::double_value : Argument::unsupported;
    case 's':
        return length == Length::none ? Argument::string : Argument::unsupported;
    case 'p':
        return Argument::pointer;
    default:
        return Argument::unsupported;  // %n writes, %m reads errno, wide and unknown conversions
    }
}

// Reads a '*' width or precision into the key; false when the format names its argument ("*1$").
bool skip_number_or_star(const char*& p, bool& star)
{
    star = false;
    if (*p == '*') {
        star = true;
        ++p;
        return *p != '$' && !(*p >= '0' && *p <= '9');
    }
    while (*p >= '0' && *p <= '9')
        ++p;
    return *p != '$';
}

}  // namespace

bool LogOnceKey::append(const void* bytes, size_t count)
{
    // m_size never exceeds kCapacity, so the subtraction cannot wrap, whereas m_size + count
    // could. Bytes that do not fit are refused whole, not cut, since a cut key could match a
    // different call.
    if (count > kCapacity - m_size)
        return false;
    std::memcpy(m_bytes + m_size, bytes, count);
    m_size += count;
    return true;
}

// A string with its terminator, so that "ab" then "c" never equals "a" then "bc".
bool LogOnceKey::append_string(const char* text) { return append(text, std::strlen(text) + 1); }

// T must be the type the argument has after promotion (int for a char or short). A wrong type
// would misread this argument and the ones after it.
template <class T>
bool LogOnceKey::append_argument(va_list& args)
{
    const T value = va_arg(args, T);
    return append(&value, sizeof value);
}

bool LogOnceKey::build(const char* prefix, const char* fmt, va_list args)
{
    va_list own;
    // The caller still needs its list to format the text when the key is new, so only the copy is
    // consumed. A local va_list can also be bound to the reference build_from takes; where va_list
    // is an array type, the parameter is really a pointer and could not.
    va_copy(own, args);
    const bool made = build_from(prefix, fmt, own);
    va_end(own);
    return made;
}

// The format is part of the key and fixes the type and order of the values, so they need no
// separators. With a 4-byte int, prefix "WARNING: ", format "%d" and the value 5 give 10 + 3 + 4 =
// 17 bytes.
bool LogOnceKey::build_from(const char* prefix, const char* fmt, va_list& args)
{
    m_size = 0;
    const size_t fmt_length = std::strlen(fmt);
    if (!append_string(prefix) || !append(fmt, fmt_length + 1))
        return false;
    const char* const end = fmt + fmt_length;
    const auto next_conversion = [end](const char* from) {
        return static_cast<const char*>(std::memchr(from, '%', static_cast<size_t>(end - from)));
    };
    for (const char* p = next_conversion(fmt); p != nullptr; p = next_conversion(p + 1)) {
        ++p;
        // "%%" takes no argument. p rests on the second '%', so the search resumes behind it and
        // does not read it as a new conversion.
        if (*p == '%')
            continue;
        // strchr also finds the terminating zero, so without the first test a format ending inside
        // a conversion would be read past its end.
        while (*p != '\0' && std::strchr("-+ #0'", *p))
            ++p;
        bool star = false;
        if (!skip_number_or_star(p, star))
            return false;  // positional arguments
        // Arguments are taken in the order printf takes them: width, precision, value. "%*.*f"
        // consumes two ints and then a double.
        if (star && !append_argument<int>(args))
            return false;
        if (*p == '.') {
            ++p;
            // star is set anew here; in "%*.3d" the width's star must not consume a second int for
            // the precision.
            if (!skip_number_or_star(p, star))
                return false;
            if (star && !append_argument<int>(args))
                return false;
        }
        const Length length = read_length(p);
        bool added = false;
        switch (argument_of(*p, length)) {
        case Argument::int_value:
            added = append_argument<int>(args);
            break;
        case Argument::long_value:
            added = append_argument<long>(args);
            break;
        case Argument::long_long_value:
            added = append_argument<long long>(args);
            break;
        case Argument::size_value:
            added = append_argument<size_t>(args);
            break;
        case Argument::intmax_value:
            added = append_argument<intmax_t>(args);
            break;
        case Argument::ptrdiff_value:
            added = append_argument<ptrdiff_t>(args);
            break;
        case Argument::double_value:
            added = append_argument<double>(args);
            break;
        case Argument::pointer:
            added = append_argument<const void*>(args);
            break;
        case Argument::string: {
            // A null string prints as "(null)"; its mark cannot be the start of any text.
            const char* text = va_arg(args, const char*);
            const char mark = text ? 's' : 'n';
            added = append(&mark, 1) && (!text || append_string(text));
            break;
        }
        // The size of an unknown argument cannot be stepped over, so the whole key is given up. A
        // format that ends right after '%' also comes here, because its terminating zero is no
        // known conversion.
        case Argument::unsupported:
            return false;
        }
        if (!added)
            return false;
    }
    return true;
}

}  // namespace zyn::core
