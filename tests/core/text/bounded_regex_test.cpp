// Regular expressions in the ECMAScript grammar of the standard library,
// run bounded by PCRE2: the same matches as the standard engine on the
// patterns both accept (the standard engine is the oracle here), the same
// replacement format, and an error, not a hang or a crash, for patterns and
// texts that explode.

#include "core/text/bounded_regex.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace zyn::core {

namespace {

// Every match of the walk as "text@position", then whether the whole text matches.
std::string walk(const BoundedRegex& regex, const std::string& subject)
{
    std::string out;
    std::string error;
    RegexMatchWalker walker(regex, subject);
    RegexMatch match;
    while (walker.next(match, error) == RegexOutcome::match)
        out += "<" + std::string(match.group(subject, 0)) + "@" + std::to_string(match.begin()) + ">";
    out += regex.match_whole(subject, error) == RegexOutcome::match ? " whole" : " part";
    return out;
}

std::string walk_standard(const std::string& pattern, const std::string& subject)
{
    const std::regex regex(pattern);
    std::string out;
    for (auto it = std::sregex_iterator(subject.begin(), subject.end(), regex); it != std::sregex_iterator(); ++it)
        out += "<" + it->str() + "@" + std::to_string(it->position()) + ">";
    out += std::regex_match(subject, regex) ? " whole" : " part";
    return out;
}

TEST(BoundedRegexTest, MatchesAsTheStandardEngineDoes)
{
    struct Case {
        const char* pattern;
        std::string subject;
    };
    const Case cases[] = {
        {"[0-9]+", "a1b22c333"},
        {"a|ab", "ab"},
        {"x*", "abc"},
        {"$", "a\n"},
        {"a$", "a\n"},
        {"^b", "a\nb"},
        {".", "\r\n"},
        {"a.c", "a\rc"},
        {"(a)|\\1b", "b"},
        {"(?:x(a))?\\1b", "b"},
        {"\\u0041\\x42", "AB"},
        {"[]", "a"},
        {"[^]", "a\n"},
        {"\\z\\A\\Q\\e\\h\\R\\K\\G", "zAQehRKG"},
        {"\\bfoo\\b", "a foo b foobar"},
        {"\\s\\S\\w\\W\\d\\D", " x_!1a"},
        {"(\\w+)@(\\w+)\\.com", "mail bob@site.com now"},
        {"(?=a)a(?!b)", "aab"},
        {"[a-c]{2,3}", "abcabca"},
        {"\\w+", "h\xc3\xa9llo"},
        {"a*?b", "aaab"},
        {"(a|b)*c", "ababc"},
    };
    for (const Case& c : cases) {
        BoundedRegex regex;
        std::string error;
        ASSERT_TRUE(regex.compile(c.pattern, error)) << c.pattern << ": " << error;
        EXPECT_EQ(walk(regex, c.subject), walk_standard(c.pattern, c.subject)) << c.pattern;
    }
}

TEST(BoundedRegexTest, ReplacementFormatFollowsTheStandardLibrary)
{
    struct Case {
        const char* pattern;
        const char* subject;
        const char* format;
    };
    const Case cases[] = {
        {"[0-9]+", "a1b22c", "<$&>"},  {"(\\w)(\\w)", "abcd", "$2$1"}, {"b", "abc", "[$`|$']"}, {"b", "abcb", "[$`]"},
        {"x", "axb", "$$ $ $9 $12 $"}, {"(a)|(b)", "ab", "($1,$2)"},   {"", "ab", "-"},         {"x*", "axxb", "[$&]"},
    };
    for (const Case& c : cases) {
        BoundedRegex regex;
        std::string error;
        ASSERT_TRUE(regex.compile(c.pattern, error)) << c.pattern;
        std::string replaced;
        ASSERT_NE(regex_replace_all(regex, c.subject, c.format, replaced, error), RegexOutcome::failed);
        EXPECT_EQ(replaced, std::regex_replace(std::string(c.subject), std::regex(c.pattern), c.format))
            << c.pattern << " " << c.format;
    }
}

TEST(BoundedRegexTest, GroupsThatTookNoPartAreUnset)
{
    BoundedRegex regex;
    std::string error;
    ASSERT_TRUE(regex.compile("(a)|(b)(c)?", error));
    EXPECT_EQ(regex.capture_count(), 3);
    RegexMatch match;
    const std::string subject = "xb";
    ASSERT_EQ(regex.search(subject, 0, match, error), RegexOutcome::match);
    EXPECT_EQ(match.group_count(), 4);
    EXPECT_FALSE(match.matched(1));
    EXPECT_EQ(match.group(subject, 2), "b");
    EXPECT_FALSE(match.matched(3));
    EXPECT_EQ(match.group(subject, 3), "");
    EXPECT_EQ(regex.search(subject, 2, match, error), RegexOutcome::no_match);
}

TEST(BoundedRegexTest, BadPatternsAndExplodingMatchesEndInErrors)
{
    for (const std::string& pattern : {std::string("("), std::string("a{2,1}"), std::string("[z-a]"),
                                       std::string(1000, '(') + std::string(1000, ')')}) {
        BoundedRegex regex;
        std::string error;
        EXPECT_FALSE(regex.compile(pattern, error)) << pattern.substr(0, 10);
        EXPECT_FALSE(error.empty());
    }
    BoundedRegex unused;
    std::string error;
    RegexMatch match;
    EXPECT_EQ(unused.search("a", 0, match, error), RegexOutcome::failed) << "nothing compiled";

    // Catastrophic backtracking: the standard engine would take ages or
    // overflow its stack; here the step limit ends it.
    BoundedRegex exploding;
    ASSERT_TRUE(exploding.compile("(a|a)*(b|c)", error));
    const std::string subject(5000, 'a');
    error.clear();
    EXPECT_EQ(exploding.search(subject, 0, match, error), RegexOutcome::failed);
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
    std::string replaced;
    EXPECT_EQ(regex_replace_all(exploding, subject, "x", replaced, error), RegexOutcome::failed);

    // Deep repetition of a group on a long text stays within the memory bound or fails cleanly.
    BoundedRegex deep;
    ASSERT_TRUE(deep.compile("(a|b)*c", error));
    const std::string long_subject(2'000'000, 'a');
    EXPECT_NE(deep.search(long_subject, 0, match, error), RegexOutcome::match);
}

}  // namespace

}  // namespace zyn::core
