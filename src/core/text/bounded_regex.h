#pragma once
// BoundedRegex: the regular expressions of module scripts and Lua, in the
// ECMAScript grammar of the standard library's engine, on bytes (UTF-8 text
// is matched byte by byte), run by PCRE2 with limits on backtracking steps,
// nesting depth and memory, so a pathological pattern or subject ends in an
// error instead of a hang or a stack overflow.
//
// Grammar: ECMAScript escapes (\d \w \s \b \uXXXX \xXX \cX, back-references)
// behave as in the standard engine; an escaped letter that ECMAScript gives
// no meaning matches that letter ("\z" is "z"); "." matches neither CR nor
// LF, "$" only the end of the text, "[]" nothing and "[^]" any byte, and a
// back-reference to a group that took no part fails. Patterns the standard
// engine refuses may still compile here (PCRE2's own syntax such as
// look-behind, named groups and inline flags); patterns it accepts behave alike.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;
struct pcre2_real_match_context_8;
struct pcre2_real_match_data_8;

namespace zyn::core {

enum class RegexOutcome : uint8_t { no_match, match, failed };

// One match: [begin, end) of the whole match (group 0) and of each group in
// the subject; a group that took no part is unset.
struct RegexMatch {
    static constexpr size_t kUnset = static_cast<size_t>(-1);

    std::vector<size_t> bounds;  // begin and end of each group, group 0 first
    size_t prefix_begin = 0;     // where the text before the match starts: the previous match's end or the search start

    [[nodiscard]] int32_t group_count() const { return static_cast<int32_t>(bounds.size() / 2); }
    [[nodiscard]] bool matched(int32_t group) const { return bounds[2 * static_cast<size_t>(group)] != kUnset; }
    [[nodiscard]] size_t begin() const { return bounds[0]; }
    [[nodiscard]] size_t end() const { return bounds[1]; }
    // The group's text; empty for a group that took no part.
    [[nodiscard]] std::string_view group(std::string_view subject, int32_t group) const;
};

class BoundedRegex {
public:
    static constexpr uint32_t kMatchLimit = 1'000'000;  // backtracking steps of one match attempt
    static constexpr uint32_t kDepthLimit = 250'000;    // nested backtracking points
    static constexpr uint32_t kHeapLimitKib = 64 * 1024;
    static constexpr size_t kMaxPatternLength = 64 * 1024;

    BoundedRegex() = default;
    ~BoundedRegex();
    BoundedRegex(const BoundedRegex&) = delete;
    BoundedRegex& operator=(const BoundedRegex&) = delete;

    // False with the engine's message when the pattern does not compile.
    [[nodiscard]] bool compile(std::string_view pattern, std::string& error);
    // Groups of the compiled pattern, not counting the whole match.
    [[nodiscard]] int32_t capture_count() const;

    // The first match at or after the offset (at most the subject's length).
    RegexOutcome search(std::string_view subject, size_t offset, RegexMatch& match, std::string& error) const;
    // Whether the whole subject matches.
    RegexOutcome match_whole(std::string_view subject, std::string& error) const;

private:
    friend class RegexMatchWalker;
    RegexOutcome run(std::string_view subject, size_t offset, uint32_t options, RegexMatch* match,
                     std::string& error) const;

    pcre2_real_code_8* m_code = nullptr;
    pcre2_real_match_context_8* m_context = nullptr;
    pcre2_real_match_data_8* m_data = nullptr;  // scratch of every match
};

// Successive non-overlapping matches, left to right, as the standard
// library's regex iterator walks them: after an empty match the next match
// must start at the same place and not be empty, else the walk moves one
// byte on. Each match's prefix begins where the previous match ended.
class RegexMatchWalker {
public:
    RegexMatchWalker(const BoundedRegex& regex, std::string_view subject, size_t offset = 0)
        : m_regex(regex), m_subject(subject), m_position(offset), m_prefix_begin(offset)
    {
    }

    // The next match; no_match after the last.
    RegexOutcome next(RegexMatch& match, std::string& error);

private:
    const BoundedRegex& m_regex;
    std::string_view m_subject;
    size_t m_position;
    size_t m_prefix_begin;
    bool m_after_empty = false;
    bool m_done = false;
};

// Appends the replacement for one match by the standard library's ECMAScript
// format rules: "$$" a dollar, "$&" the match, "$`" the text between the
// previous match and this one, "$'" the text after the match, "$n" and "$nn"
// a group (nothing for a group number beyond the groups or a group that
// took no part); any other "$" stays.
void append_regex_format(std::string& out, std::string_view format, std::string_view subject, const RegexMatch& match);

// The subject with every match replaced by the format: match when something
// was replaced, no_match when out is the subject; failed with the engine's
// message when a match fails (out is then incomplete).
RegexOutcome regex_replace_all(const BoundedRegex& regex, std::string_view subject, std::string_view format,
                               std::string& out, std::string& error);

}  // namespace zyn::core
