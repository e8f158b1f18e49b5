// Opcodes 4240-4243: regular expressions (core/text/bounded_regex.h) on the bytes
// of texts. A pattern that does not compile, or a match that fails (a limit
// of the engine reached), reports "invalid regex: %s" with the engine's
// message; the condition is then false and no register changes.

#include <string>
#include <string_view>
#include <vector>

#include "core/text/bounded_regex.h"
#include "extension/extension_families.h"
#include "extension/strings/string_operands.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_errors.h"

namespace zyn::extension {

namespace {

std::string_view bytes_of(const core::EngineString& text)
{
    return {text.c_str(), static_cast<size_t>(text.get_length())};
}

core::EngineString to_engine_string(std::string_view bytes)
{
    core::EngineString text;
    text.append_bytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return text;
}

void report_regex_failure(script::OperationCall& call, const std::string& error)
{
    script::report_script_error("invalid regex: %s", error.c_str());
    call.condition = false;
}

// The text and the compiled pattern of operands first and first + 1.
bool read_text_and_pattern(script::OperationCall& call, int32_t first, core::EngineString& text,
                           core::BoundedRegex& regex)
{
    core::EngineString pattern;
    if (!read_text_operand(call, first, text) || !read_text_operand(call, first + 1, pattern))
        return false;
    std::string error;
    if (!regex.compile(bytes_of(pattern), error)) {
        report_regex_failure(call, error);
        return false;
    }
    return true;
}

// 4240: text, pattern: the whole text matches.
void regex_matches(script::OperationCall& call)
{
    core::EngineString text;
    core::BoundedRegex regex;
    if (!read_text_and_pattern(call, 0, text, regex))
        return;
    std::string error;
    const core::RegexOutcome outcome = regex.match_whole(bytes_of(text), error);
    if (outcome == core::RegexOutcome::failed)
        report_regex_failure(call, error);
    else
        call.condition = outcome == core::RegexOutcome::match;
}

// 4241: text, pattern: the pattern occurs in the text.
void regex_occurs(script::OperationCall& call)
{
    core::EngineString text;
    core::BoundedRegex regex;
    if (!read_text_and_pattern(call, 0, text, regex))
        return;
    std::string error;
    core::RegexMatch match;
    const core::RegexOutcome outcome = regex.search(bytes_of(text), 0, match, error);
    if (outcome == core::RegexOutcome::failed)
        report_regex_failure(call, error);
    else
        call.condition = outcome == core::RegexOutcome::match;
}

// 4242: first reg, text, pattern, limit: each match, left to right, into the
// string registers from first reg on; at most `limit` when it is not 0, and
// none beyond register 127.
void regex_collect(script::OperationCall& call)
{
    const int32_t first = call.ints[0];
    if (!script::check_register_id(first))
        return;
    core::EngineString text;
    core::BoundedRegex regex;
    if (!read_text_and_pattern(call, 1, text, regex))
        return;
    const int32_t limit = call.ints[3];
    const std::string_view subject = bytes_of(text);
    core::RegexMatchWalker walker(regex, subject);
    std::vector<core::EngineString> matches;
    core::RegexMatch match;
    std::string error;
    core::RegexOutcome outcome = core::RegexOutcome::no_match;
    while (first + static_cast<int32_t>(matches.size()) < script::kRegisterCount &&
           (limit == 0 || static_cast<int32_t>(matches.size()) < limit) &&
           (outcome = walker.next(match, error)) == core::RegexOutcome::match)
        matches.push_back(to_engine_string(match.group(subject, 0)));
    if (outcome == core::RegexOutcome::failed) {
        report_regex_failure(call, error);
        return;
    }
    script::ScriptContext& context = script::script_context();
    for (size_t i = 0; i < matches.size(); ++i)
        context.string_registers[static_cast<size_t>(first) + i] = matches[i];
}

// 4243: reg, text, pattern, format: every match replaced by the format.
void regex_replace(script::OperationCall& call)
{
    core::EngineString* target = get_string_register(call, 0);
    if (target == nullptr)
        return;
    core::EngineString text, format;
    core::BoundedRegex regex;
    if (!read_text_and_pattern(call, 1, text, regex) || !read_text_operand(call, 3, format))
        return;
    std::string replaced;
    std::string error;
    if (core::regex_replace_all(regex, bytes_of(text), bytes_of(format), replaced, error) ==
        core::RegexOutcome::failed) {
        report_regex_failure(call, error);
        return;
    }
    *target = to_engine_string(replaced);
}

constexpr operations::OperationEntry kRegexOperations[] = {
    {script::kOpRegexMatches, regex_matches},
    {script::kOpRegexOccurs, regex_occurs},
    {script::kOpRegexCollect, regex_collect},
    {script::kOpRegexReplace, regex_replace},
};
static_assert(operations::entries_match(kRegexOperations, kRegexOpcodes));

}  // namespace

std::span<const operations::OperationEntry> regex_operations() { return kRegexOperations; }

}  // namespace zyn::extension
