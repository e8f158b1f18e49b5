/*
 * Checks which formatted calls get a key for dropping repeats, and which of those keys are equal.
 * key_of() passes a variadic call on to LogOnceKey::build() and returns the key's bytes, or
 * nothing when the build refuses. One test compares pairs of keys and tries one that is too long;
 * the other goes through formats that must be refused.
 */
#include "core/log/log_once_key.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>

namespace zyn::core {

namespace {

std::optional<std::string> key_of(const char* fmt, ...)
{
    LogOnceKey key;
    va_list args;
    va_start(args, fmt);
    const bool made = key.build("WARNING: ", fmt, args);
    va_end(args);
    if (!made)
        return std::nullopt;
    // Copied out because the key is a local that ends with this call.
    return std::string(key.view());
}

// Every argument the format takes is in the key, each by the type the
// format gives it: two calls have one key exactly when they print the same.
TEST(LogOnceKey, CallsThatPrintAlikeShareAKeyAndNoOthers)
{
    struct Case {
        const char* what;
        std::optional<std::string> a;
        std::optional<std::string> b;
        bool same;
    };
    const std::string long_text(LogOnceKey::kCapacity, 'x');
    // "ab" + "c" and "a" + "bc" both print "abc" but must differ, so the key has to keep where a
    // string ends. Two keys for one text cost only a formatting, as log_warning_once() still
    // compares texts; one key for two texts would lose a warning.
    const Case cases[] = {
        {"same ints", key_of("%d of %u", -3, 7u), key_of("%d of %u", -3, 7u), true},
        {"another int", key_of("%d of %u", -3, 7u), key_of("%d of %u", -3, 8u), false},
        {"same string in another buffer", key_of("%s", std::string("mesh").c_str()), key_of("%s", "mesh"), true},
        {"strings split elsewhere", key_of("%s%s", "ab", "c"), key_of("%s%s", "a", "bc"), false},
        {"null and empty string", key_of("<%s>", static_cast<const char*>(nullptr)), key_of("<%s>", ""), false},
        {"another format", key_of("%d", 1), key_of("%i", 1), false},
        {"star width", key_of("%*d", 3, 5), key_of("%*d", 4, 5), false},
        {"star precision", key_of("%.*s", 2, "abcdef"), key_of("%.*s", 2, "abcdef"), true},
        {"every length",
         key_of("%hhd %hd %ld %lld %zu %jd %td %lu %c %p %f %e %%", static_cast<signed char>(1), static_cast<short>(2),
                3L, 4LL, size_t{5}, static_cast<intmax_t>(6), static_cast<ptrdiff_t>(7), 8UL, 'x', nullptr, 1.5, 2.5),
         key_of("%hhd %hd %ld %lld %zu %jd %td %lu %c %p %f %e %%", static_cast<signed char>(1), static_cast<short>(2),
                3L, 4LL, size_t{5}, static_cast<intmax_t>(6), static_cast<ptrdiff_t>(7), 8UL, 'x', nullptr, 1.5, 2.5),
         true},
        {"a double after a size", key_of("%zu %f", size_t{1}, 0.25), key_of("%zu %f", size_t{1}, 0.5), false},
    };
    for (const Case& c : cases) {
        // Both keys must exist before the next line dereferences them, as reading an empty
        // optional is undefined.
        ASSERT_TRUE(c.a && c.b) << c.what;
        EXPECT_EQ(*c.a == *c.b, c.same) << c.what;
    }
    EXPECT_EQ(key_of("%s", long_text.c_str()), std::nullopt) << "a key longer than its buffer";
}

// Formats whose text depends on more than their arguments, or that write
// through one, have no key: their calls are formatted and go by the text.
TEST(LogOnceKey, FormatsThatPrintMoreThanTheirArgumentsHaveNoKey)
{
    int written = 0;
    EXPECT_EQ(key_of("%s %n", "a", &written), std::nullopt);
    EXPECT_EQ(key_of("failed: %m"), std::nullopt);
    EXPECT_EQ(key_of("%ls", L"wide"), std::nullopt);
    EXPECT_EQ(key_of("%lc", L'w'), std::nullopt);
    EXPECT_EQ(key_of("%2$s %1$s", "a", "b"), std::nullopt);
    EXPECT_EQ(key_of("%*1$d", 3, 4), std::nullopt);
    EXPECT_EQ(key_of("%Lf", 1.0L), std::nullopt);
    EXPECT_EQ(key_of("%k", 1), std::nullopt);
    // The counterpart to the refusals: a format without arguments still has a key.
    EXPECT_NE(key_of("plain text"), std::nullopt);
}

}  // namespace

}  // namespace zyn::core
