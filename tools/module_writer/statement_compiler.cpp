/*
 * Compiles blocks of script statements into lines of numbers. compile_block feeds each line to
 * compile_statement, which splits the condition flags from the operation's name and has
 * compile_operand turn each operand into one 64-bit word. One LocalNames object is passed down
 * through a block, so a local keeps its number from statement to statement and loses it when the
 * block ends. Output is collected aside and reaches the caller's text only if the whole block
 * compiles.
 */
#include "statement_compiler.h"

#include <vector>

#include "script/interpreter/opcode_names.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/statement.h"
#include "source_values.h"

namespace zyn::module_writer {

namespace {

// The locals of one block, numbered in order of first use.
class LocalNames {
public:
    // Looking up an unknown name adds it, so locals need no declaration: :a, :b, :a give 0, 1, 0.
    [[nodiscard]] int64_t index_of(const std::string& name)
    {
        for (size_t i = 0; i < m_names.size(); ++i) {
            if (m_names[i] == name)
                return static_cast<int64_t>(i);
        }
        m_names.push_back(name);
        return static_cast<int64_t>(m_names.size() - 1);
    }
    [[nodiscard]] size_t size() const { return m_names.size(); }

private:
    std::vector<std::string> m_names;
};

// "reg12" -> 12 for the prefix "reg"; false when the token is not the prefix
// followed by digits alone.
bool split_register(const std::string& token, std::string_view prefix, int64_t& index)
{
    // A token equal to the prefix fails as well, since at least one digit must follow.
    if (token.size() <= prefix.size() || token.compare(0, prefix.size(), prefix) != 0)
        return false;
    int64_t value = 0;
    for (size_t i = prefix.size(); i < token.size(); ++i) {
        if (token[i] < '0' || token[i] > '9')
            return false;
        value = value * 10 + (token[i] - '0');
        // Stops long runs of digits before the multiplication can overflow; the callers apply the
        // real register limit.
        if (value > 1000000)
            return false;
    }
    index = value;
    return true;
}

// The forms are tried in a fixed order: number, register, local, global, record name. An earlier
// form hides a later one, so a record called "s1" could not be reached as an operand.
bool compile_operand(SourceCursor& cursor, const SourceLine& line, const SourceToken& token, const ModuleNames& names,
                     LocalNames& locals, int64_t& word)
{
    if (token.quoted)
        return cursor.fail(line.line,
                           "a text is no operand: name a module string (str_...) for \"" + token.text + "\"");
    const std::string& text = token.text;
    if (parse_number(text, word))
        return true;

    int64_t index = 0;
    if (split_register(text, "reg", index)) {
        if (index >= script::kRegisterCount)
            return cursor.fail(line.line, "register " + text + " is beyond reg127");
        word = script::make_operand(script::kTagRegister, index);
        return true;
    }
    // These registers are written as a bare index without a tag, so pos3 and the number 3 give the
    // same word. Names such as str_x pass through, because what follows the "s" is not all digits.
    for (const std::string_view prefix : {"s", "pos", "fp"}) {
        if (split_register(text, prefix, index)) {
            if (index >= script::kRegisterCount)
                return cursor.fail(line.line, "register " + text + " is beyond its 128");
            word = index;
            return true;
        }
    }
    if (text.size() > 1 && text[0] == ':') {
        const int64_t local = locals.index_of(text.substr(1));
        // The name has already been added at this point, so the first local past the limit gets an
        // index equal to the limit and fails.
        if (local >= script::kLocalVariableCount)
            return cursor.fail(line.line,
                               "a block has more local variables than " + std::to_string(script::kLocalVariableCount));
        word = script::make_operand(script::kTagLocalVariable, local);
        return true;
    }
    if (text.size() > 1 && text[0] == '$') {
        // Looked up with its '$', just as collect_script_names stored it.
        const auto global = names.find_global(text);
        if (!global)
            return cursor.fail(line.line, "unknown global variable '" + text + "'");
        word = script::make_operand(script::kTagGlobalVariable, *global);
        return true;
    }
    if (const auto kind = names.find_kind(text)) {
        // Dereferenced without a test, which relies on find_index knowing each name that find_kind
        // knows.
        const int64_t record = *names.find_index(text);
        // Strings and quick strings carry a tag that tells their index from a plain number; other
        // kinds of record are written as the index alone.
        if (*kind == RecordKind::module_string)
            word = script::make_operand(script::kTagModuleString, record);
        else if (*kind == RecordKind::quick_string)
            word = script::make_operand(script::kTagQuickString, record);
        else
            word = record;
        return true;
    }
    return cursor.fail(line.line, "unknown name '" + text + "'");
}

bool compile_statement(SourceCursor& cursor, const SourceLine& line, const ModuleNames& names, LocalNames& locals,
                       std::string& text)
{
    const std::string& head = line.tokens[0].text;
    uint32_t flags = 0;
    size_t start = 0;
    // Takes one flag per '|' from the left, and what follows the last bar is the operation:
    // "neg|this_or_next|eq" sets both flags and leaves "eq". Repeating a flag changes nothing.
    while (true) {
        const size_t bar = head.find('|', start);
        if (bar == std::string::npos)
            break;
        const std::string flag = head.substr(start, bar - start);
        if (flag == "neg")
            flags |= script::kNegateFlag;
        else if (flag == "this_or_next")
            flags |= script::kThisOrNextFlag;
        else
            return cursor.fail(line.line, "unknown condition flag '" + flag + "' (neg, this_or_next)");
        start = bar + 1;
    }
    const std::string name = head.substr(start);
    const auto opcode = line.tokens[0].quoted ? std::nullopt : script::find_opcode_by_name(name);
    if (!opcode)
        return cursor.fail(line.line, "unknown operation '" + name + "'");
    const size_t operand_count = line.tokens.size() - 1;
    if (operand_count > static_cast<size_t>(script::kMaxOperands))
        return cursor.fail(line.line,
                           "'" + name + "' has more than " + std::to_string(script::kMaxOperands) + " operands");

    // The flags are merged into the opcode's number, followed by the operand count and the words,
    // all on one line. A failing operand leaves the line half written, which compile_block then
    // discards.
    text += std::to_string(static_cast<uint32_t>(*opcode) | flags);
    text += ' ';
    text += std::to_string(operand_count);
    for (size_t i = 1; i < line.tokens.size(); ++i) {
        int64_t word = 0;
        if (!compile_operand(cursor, line, line.tokens[i], names, locals, word))
            return false;
        text += ' ';
        text += std::to_string(word);
    }
    text += '\n';
    return true;
}

}  // namespace

bool starts_with_word(const SourceLine& line, std::initializer_list<std::string_view> words)
{
    // A quoted "end" is a text and closes nothing.
    if (line.tokens.empty() || line.tokens[0].quoted)
        return false;
    for (const std::string_view word : words) {
        if (line.tokens[0].text == word)
            return true;
    }
    return false;
}

bool compile_block(SourceCursor& cursor, const ModuleNames& names, std::initializer_list<std::string_view> stops,
                   const std::string& what, std::string& text)
{
    LocalNames locals;
    std::string statements;
    int32_t count = 0;
    // The stop word is left untaken so that the caller can see which one ended the block.
    while (!cursor.at_end() && !starts_with_word(cursor.peek(), stops)) {
        if (!compile_statement(cursor, cursor.take(), names, locals, statements))
            return false;
        ++count;
    }
    // The loop also ends when the lines run out, and that means no stop word was found.
    if (cursor.at_end())
        return cursor.fail(cursor.last_line(), what + " has no 'end'");
    // The count comes first and is 0 for an empty block, giving "0\n".
    text += std::to_string(count);
    text += '\n';
    text += statements;
    return true;
}

}  // namespace zyn::module_writer
