#include "core/text/format_check.h"

#include <cstring>
#include <string>
#include <vector>

namespace zyn::core {

namespace {

// One conversion as the arguments see it: the '*' arguments it takes, its
// length modifier and the kind of its conversion character.
struct Conversion {
    bool star_width = false;
    bool star_precision = false;
    std::string length;
    char kind = 0;

    bool operator==(const Conversion&) const = default;
};

// The conversion characters that take the same argument share one kind.
char conversion_kind(char c)
{
    switch (c) {
    case 'd':
    case 'i':
        return 'd';
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        return 'u';
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return 'f';
    case 'c':
        return 'c';
    case 's':
        return 's';
    case 'p':
        return 'p';
    default:
        return 0;
    }
}

bool skip_digits(const char*& p)
{
    const char* start = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    return p != start;
}

// The conversions of a format in order; false when one is malformed or unsafe.
bool read_conversions(const char* format, std::vector<Conversion>& out)
{
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        Conversion conversion;
        while (*p != '\0' && std::strchr("-+ #0'", *p))
            ++p;
        if (*p == '*') {
            conversion.star_width = true;
            ++p;
        } else if (skip_digits(p) && *p == '$') {
            return false;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                conversion.star_precision = true;
                ++p;
            } else {
                skip_digits(p);
            }
        }
        while (*p != '\0' && std::strchr("hlLjztq", *p))
            conversion.length += *p++;
        if (conversion.length.size() > 2)
            return false;
        conversion.kind = conversion_kind(*p);
        if (conversion.kind == 0)
            return false;
        out.push_back(conversion);
    }
    return true;
}

}  // namespace

bool same_conversion_specifiers(const char* original, const char* translated)
{
    std::vector<Conversion> a;
    std::vector<Conversion> b;
    if (!original || !translated || !read_conversions(original, a) || !read_conversions(translated, b))
        return false;
    return a == b;
}

}  // namespace zyn::core
