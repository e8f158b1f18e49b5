/*
 * Compiles patterns with PCRE2 after rewriting their escapes, and sends each match through run,
 * which applies the limits and turns PCRE2's result codes into a RegexOutcome. A compile must
 * succeed first; without one, run reports failed. Although the match methods are const, they write
 * to the object's one block of match data, so two threads must not match with the same object at
 * once. RegexMatchWalker calls run for one match after another, and regex_replace_all joins the
 * walker with append_regex_format to build the new text.
 */
#include "core/text/bounded_regex.h"

// Must stand before the include: it maps the unsuffixed PCRE2 names to the 8-bit library, whose
// "_8" structs the header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace zyn::core {

namespace {

// Bytes and ECMAScript's reading of the pattern: "\uXXXX" and "\xXX" escapes,
// "$" only at the very end, an empty class, no "\C", no switch to UTF or UCP
// from inside the pattern. Without PCRE2_MATCH_UNSET_BACKREF a back-reference
// to a group that took no part fails, as in the standard engine.
constexpr uint32_t kCompileOptions = PCRE2_ALT_BSUX | PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS |
                                     PCRE2_NEVER_BACKSLASH_C | PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;

// The escapes ECMAScript gives a meaning; any other escaped letter stands for
// itself there, while PCRE2 reads many of them (\A \z \Q \e \h \R \K ...)
// as something else.
bool is_ecmascript_letter_escape(char c)
{
    return std::string_view("dDsSwWbBfnrtvcxu").find(c) != std::string_view::npos;
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Drops the backslash before letters without a meaning, so "\z\d" becomes "z\d". Each escape is
// consumed as a pair: in "\\z" the second backslash belongs to the first, and the z stays a plain
// letter. A lone backslash at the end is copied and left for PCRE2 to refuse.
std::string with_identity_escapes_resolved(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            const char escaped = pattern[++i];
            // Escaped characters that are not letters keep their backslash, or "\." would turn
            // into any byte and "\1" into the digit.
            if (!is_ascii_letter(escaped) || is_ecmascript_letter_escape(escaped))
                out.push_back('\\');
            out.push_back(escaped);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string error_message(int code)
{
    PCRE2_UCHAR text[256];
    // Negative for an unknown code or a message longer than the buffer; the bare number is
    // reported then.
    if (pcre2_get_error_message(code, text, sizeof text) < 0)
        return "regular expression error " + std::to_string(code);
    return reinterpret_cast<const char*>(text);
}

}  // namespace

// The index must lie in [0, group_count()), since matched() reads bounds unchecked, and subject
// must be the text that was searched. With bounds {0, 5, 2, 4} on "abcde", group 1 is "cd".
std::string_view RegexMatch::group(std::string_view subject, int32_t index) const
{
    if (!matched(index))
        return {};
    const size_t first = bounds[2 * static_cast<size_t>(index)];
    return subject.substr(first, bounds[2 * static_cast<size_t>(index) + 1] - first);
}

BoundedRegex::~BoundedRegex()
{
    // PCRE2's free functions ignore null, so an object that never compiled needs no test.
    pcre2_match_data_free(m_data);
    pcre2_match_context_free(m_context);
    pcre2_code_free(m_code);
}

bool BoundedRegex::compile(std::string_view pattern, std::string& error)
{
    // The old pattern goes first and its pointers are cleared, so a failed compile leaves an
    // object without a pattern rather than dangling pointers.
    pcre2_match_data_free(m_data);
    pcre2_code_free(m_code);
    m_data = nullptr;
    m_code = nullptr;
    if (pattern.size() > kMaxPatternLength) {
        error = "pattern too long";
        return false;
    }
    const std::string translated = with_identity_escapes_resolved(pattern);
    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    // "." must not match CR either, as in ECMAScript.
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_ANYCRLF);
    int code = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(), kCompileOptions, &code,
                           &offset, compile_context);
    pcre2_compile_context_free(compile_context);
    if (m_code == nullptr) {
        error = error_message(code);
        return false;
    }
    // The limits do not depend on the pattern, so one match context is made at the first
    // successful compile and kept for later ones.
    if (m_context == nullptr) {
        m_context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(m_context, kMatchLimit);
        pcre2_set_depth_limit(m_context, kDepthLimit);
        pcre2_set_heap_limit(m_context, kHeapLimitKib);
    }
    // Sized from this pattern to hold the bounds of each of its groups, hence made anew with every
    // compile.
    m_data = pcre2_match_data_create_from_pattern(m_code, nullptr);
    return true;
}

int32_t BoundedRegex::capture_count() const
{
    uint32_t count = 0;
    if (m_code != nullptr)
        pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &count);
    return static_cast<int32_t>(count);
}

RegexOutcome BoundedRegex::run(std::string_view subject, size_t offset, uint32_t options, RegexMatch* match,
                               std::string& error) const
{
    if (m_code == nullptr) {
        error = "no compiled pattern";
        return RegexOutcome::failed;
    }
    const int result = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), offset,
                                   options, m_data, m_context);
    // No match is a negative code too, so it is tested before the errors, which include an
    // exceeded limit and an offset beyond the subject.
    if (result == PCRE2_ERROR_NOMATCH)
        return RegexOutcome::no_match;
    if (result < 0) {
        error = error_message(result);
        return RegexOutcome::failed;
    }
    if (match != nullptr) {
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer(m_data);
        // The result is one more than the highest group that took part. For "(a)|(b)" on "a" it is
        // 2 while groups is 3, so bounds becomes {0, 1, 0, 1, unset, unset}.
        const size_t groups = static_cast<size_t>(capture_count()) + 1;
        match->bounds.assign(2 * groups, RegexMatch::kUnset);
        // Groups beyond the highest that took part are not reported by the result count.
        for (size_t i = 0; i < static_cast<size_t>(result) && i < groups; ++i) {
            if (vector[2 * i] != PCRE2_UNSET) {
                match->bounds[2 * i] = vector[2 * i];
                match->bounds[2 * i + 1] = vector[2 * i + 1];
            }
        }
        match->prefix_begin = offset;
    }
    return RegexOutcome::match;
}

RegexOutcome BoundedRegex::search(std::string_view subject, size_t offset, RegexMatch& match, std::string& error) const
{
    return run(subject, offset, 0, &match, error);
}

RegexOutcome BoundedRegex::match_whole(std::string_view subject, std::string& error) const
{
    // Anchoring the end inside the engine makes it backtrack for a full match: "a|ab" matches the
    // whole of "ab", though a plain search would stop at "a".
    return run(subject, 0, PCRE2_ANCHORED | PCRE2_ENDANCHORED, nullptr, error);
}

RegexOutcome RegexMatchWalker::next(RegexMatch& match, std::string& error)
{
    // The position may equal the length, because an empty match can lie at the end. "a*" on "baa"
    // gives an empty match at 0, "aa" at 1 and an empty match at 3.
    while (!m_done && m_position <= m_subject.size()) {
        RegexOutcome outcome = RegexOutcome::no_match;
        if (m_after_empty) {
            // Only a non-empty match at the same place, else one byte on.
            outcome = m_regex.run(m_subject, m_position, PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED, &match, error);
            m_after_empty = false;
            if (outcome == RegexOutcome::no_match) {
                ++m_position;
                continue;
            }
        } else {
            outcome = m_regex.run(m_subject, m_position, 0, &match, error);
        }
        // A failure ends the walk as well; later calls then return no_match, so the caller has to
        // act on the first failed.
        if (outcome != RegexOutcome::match) {
            m_done = true;
            return outcome;
        }
        // run set this to its own start offset, which may be a byte past the previous match; that
        // skipped byte belongs to the prefix.
        match.prefix_begin = m_prefix_begin;
        m_prefix_begin = match.end();
        m_position = match.end();
        m_after_empty = match.begin() == match.end();
        return RegexOutcome::match;
    }
    m_done = true;
    return RegexOutcome::no_match;
}

void append_regex_format(std::string& out, std::string_view format, std::string_view subject, const RegexMatch& match)
{
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        // A dollar that ends the format has nothing to select and is copied.
        if (c != '$' || i == format.size()) {
            out.push_back(c);
            continue;
        }
        const char next = format[i];
        if (next == '$') {
            out.push_back('$');
            ++i;
        } else if (next == '&') {
            out.append(match.group(subject, 0));
            ++i;
        } else if (next == '`') {
            out.append(subject.substr(match.prefix_begin, match.begin() - match.prefix_begin));
            ++i;
        } else if (next == '\'') {
            out.append(subject.substr(match.end()));
            ++i;
        } else if (is_digit(next)) {
            // One digit, or two when two follow; a number beyond the groups gives nothing.
            int32_t number = next - '0';
            ++i;
            if (i < format.size() && is_digit(format[i]))
                number = number * 10 + (format[i++] - '0');
            // Both digits are already consumed: with groups 0 to 2, "$12" adds nothing, not group
            // 1 followed by "2".
            if (number < match.group_count())
                out.append(match.group(subject, number));
        } else {
            // The character after the dollar is not consumed; the next round copies it.
            out.push_back('$');
        }
    }
}

RegexOutcome regex_replace_all(const BoundedRegex& regex, std::string_view subject, std::string_view format,
                               std::string& out, std::string& error)
{
    // out is emptied before subject is read, so subject must not be a view of out.
    out.clear();
    RegexMatchWalker walker(regex, subject);
    RegexMatch match;
    size_t copied = 0;
    bool replaced = false;
    RegexOutcome outcome;
    while ((outcome = walker.next(match, error)) == RegexOutcome::match) {
        // copied is the end of the last match. With "\d+" and "<$&>", "a1b22" grows as "a", "<1>",
        // "b", "<22>".
        out.append(subject.substr(copied, match.begin() - copied));
        append_regex_format(out, format, subject, match);
        copied = match.end();
        replaced = true;
    }
    if (outcome == RegexOutcome::failed)
        return outcome;
    // Without a match copied is still 0, so this copies the whole subject.
    out.append(subject.substr(copied));
    return replaced ? RegexOutcome::match : RegexOutcome::no_match;
}

}  // namespace zyn::core
