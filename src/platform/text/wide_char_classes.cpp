#include "platform/text/wide_char_classes.h"

#include <clocale>
#include <cwctype>

#include <locale.h>

namespace zyn::platform {
namespace {

// glibc classifies by Unicode in its built-in C.UTF-8 locale; the process
// locale stays "C". Without that locale the "C" classes (ASCII) answer.
locale_t unicode_classes()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

template <class Test, class Fallback>
bool classify(char32_t c, Test test, Fallback fallback)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    const auto wide = static_cast<wint_t>(c);
    const locale_t locale = unicode_classes();
    return locale != static_cast<locale_t>(nullptr) ? test(wide, locale) != 0 : fallback(wide) != 0;
}

}  // namespace

bool is_wide_letter(char32_t c)
{
    return classify(
        c, [](wint_t w, locale_t l) { return iswalpha_l(w, l); }, [](wint_t w) { return iswalpha(w); });
}

bool is_wide_digit(char32_t c)
{
    return classify(
        c, [](wint_t w, locale_t l) { return iswdigit_l(w, l); }, [](wint_t w) { return iswdigit(w); });
}

bool is_wide_space(char32_t c)
{
    return classify(
        c, [](wint_t w, locale_t l) { return iswspace_l(w, l); }, [](wint_t w) { return iswspace(w); });
}

}  // namespace zyn::platform
