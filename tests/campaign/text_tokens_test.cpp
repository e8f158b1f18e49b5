// Text tokens: registers, the ?: choice, string registers, nested tokens,
// the player's name and skin, '^', and the bound on self-expanding tokens.

#include "campaign/text_tokens.h"
#include "core/context/game_context.h"

#include <gtest/gtest.h>

#include <string>

namespace zyn::campaign {

using core::EngineString;
using core::game_context;
using core::GameContext;
using core::ScriptRegisters;

namespace {

// The registers belong to the context that game_context() hands out, so they outlive a test. Each
// test starts from registers of 0 and empty strings, may set what it likes without tidying up, and
// the former values come back afterwards.
class TextTokensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GameContext& context = game_context();
        for (int32_t i = 0; i < ScriptRegisters::kRegisterCount; ++i) {
            saved_registers[i] = context.script.registers[i];
            saved_strings[i] = context.script.string_registers[i];
            context.script.registers[i] = 0;
            context.script.string_registers[i].clear();
        }
    }
    // GoogleTest runs this even when an ASSERT ends the test body early, so changed registers do
    // not reach the next test.
    void TearDown() override
    {
        GameContext& context = game_context();
        for (int32_t i = 0; i < ScriptRegisters::kRegisterCount; ++i) {
            context.script.registers[i] = saved_registers[i];
            context.script.string_registers[i] = saved_strings[i];
        }
    }

    static std::string substitute(const char* text, bool url_escape = false)
    {
        // The output starts with text in it, so a substitution that appended instead of replacing
        // would fail every case, even those that expect an empty result.
        EngineString out = "left over";
        substitute_text_tokens(out, text, url_escape);
        return out.c_str();
    }
    static std::string substitute_for(const PlayerTokens& player, const char* text)
    {
        EngineString out = "left over";
        substitute_text_tokens(out, text, false, player);
        return out.c_str();
    }

    int64_t saved_registers[ScriptRegisters::kRegisterCount] = {};
    EngineString saved_strings[ScriptRegisters::kRegisterCount];
};

TEST_F(TextTokensTest, TokensResolveByTheirRules)
{
    GameContext& context = game_context();
    context.script.registers[1] = 5;
    context.script.registers[2] = 0;
    // This value does not fit in 32 bits, so a register narrowed on its way to the text would
    // show.
    context.script.registers[3] = -9000000000;
    context.script.registers[4] = 2;
    context.script.registers[127] = 12;
    context.script.string_registers[2] = "abc";
    context.script.string_registers[5] = "1^2";
    context.script.string_registers[127] = "last";

    struct Case {
        const char* text;
        const char* expected;
    };
    // Inner tokens resolve first and their text becomes part of the outer one: in {s{reg4}}, reg4
    // gives 2, which makes s2 and so "abc". A choice splits at its first colon, so the second text
    // of {reg2?a:b:c} is "b:c". An inner brace that is never closed stays as plain text, which is
    // why {s{2 reports <s{2> while {s{2} reports the inner token inside the outer one.
    const Case cases[] = {
        {"{reg1} men", "5 men"},
        {"{reg3}", "-9000000000"},
        {"{reg127}", "12"},
        {"{reg 1 }", "5"},
        {"{reg1?many:one}", "many"},
        {"{reg2?many:one}", "one"},
        {"{reg3?many:one}", "many"},  // any value but 0 chooses the first text, a negative one too
        {"{reg1?:none}", ""},
        {"{reg1?a:b:c}", "a"},
        {"{reg2?a:b:c}", "b:c"},
        {"{reg1?many}", "INVALID TOKEN: <reg1?many>"},
        {"{reg128}", "INVALID TOKEN: <reg128>"},
        {"{reg99999999999999999999}", "INVALID TOKEN: <reg99999999999999999999>"},
        {"{regx}", "INVALID TOKEN: <regx>"},
        {"{reg}", "INVALID TOKEN: <reg>"},
        {"{reg-1}", "INVALID TOKEN: <reg-1>"},
        {"x{s2}y", "xabcy"},
        {"{s127}", "last"},
        {"{s128}", "INVALID TOKEN: <s128>"},
        {"{s}", "INVALID TOKEN: <s>"},
        {"{s{reg4}}", "abc"},
        {"{reg1?{s2}:none}", "abc"},
        {"{s{reg1}", "1\n2"},  // unterminated: the token runs to the end
        {"a^b", "a\nb"},
        {"{s5}", "1\n2"},
        {"{a^b}", "INVALID TOKEN: <a^b>"},
        {"{!}Hello", "Hello"},
        {"{***}", ""},
        {"{lord/lady}", "lord"},
        {"{/}", ""},
        {"x{reg1", "x5"},
        {"a}b", "a}b"},
        {"{}", "INVALID TOKEN: <>"},
        {"{s{x}}", "INVALID TOKEN: <sINVALID TOKEN: <x>>"},
        {"{s{2}", "INVALID TOKEN: <sINVALID TOKEN: <2>>"},
        {"{s{2", "INVALID TOKEN: <s{2>"},
        {"{playername}", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(substitute(c.text), c.expected) << c.text;
    }
}

TEST_F(TextTokensTest, ThePlayersTroopNamesAndChoosesTheWord)
{
    PlayerTokens player;
    player.name = "Aldric^the Bold";
    struct Case {
        int32_t skin;
        const char* text;
        const char* expected;
    };
    // Of these skins only 1 takes the text after the slash; 0 and 2 take the text before it. The
    // split is at the first slash, so {a/b/c} leaves "b/c".
    const Case cases[] = {
        {0, "{playername}", "Aldric\nthe Bold"},
        {0, "{Sir/Madam}", "Sir"},
        {1, "{Sir/Madam}", "Madam"},
        {1, "{a/b/c}", "b/c"},
        {2, "{Sir/Madam}", "Sir"},
    };
    for (const Case& c : cases) {
        player.skin = c.skin;
        EXPECT_EQ(substitute_for(player, c.text), c.expected) << c.text << " skin " << c.skin;
    }
}

TEST_F(TextTokensTest, EscapingAppliesToValuesOnly)
{
    game_context().script.string_registers[6] = "a b&c";
    const std::string escaped = EngineString("a b&c").url_escape().c_str();
    // If escaping left this value unchanged, the two expectations below could not tell the modes
    // apart.
    ASSERT_NE(escaped, "a b&c");
    EXPECT_EQ(substitute("q={s6} x", true), "q=" + escaped + " x");
    EXPECT_EQ(substitute("q={s6} x", false), "q=a b&c x");
}

TEST_F(TextTokensTest, AnEscapedValueCannotAddQueryParameters)
{
    game_context().script.string_registers[0] = "Sir Knight&admin=1";
    // The ampersand from the value becomes %26 and cannot start a parameter, while the one written
    // in the text before team stays a separator.
    EXPECT_EQ(substitute("http://host/join?name={s0}&team=2", true),
              "http://host/join?name=Sir%20Knight%26admin=1&team=2");
}

TEST_F(TextTokensTest, OutputMayBeTheInput)
{
    game_context().script.registers[1] = 5;
    EngineString text = "{reg1} men";
    // The same string is both source and destination, so the text must not be lost before it has
    // been read.
    substitute_text_tokens(text, text, false);
    EXPECT_STREQ(text.c_str(), "5 men");
}

TEST_F(TextTokensTest, AValueHoldingItsOwnTokenStopsExpanding)
{
    // Inside a token, an inserted value is scanned again from its second
    // byte: s7 would insert itself for ever without the bound.
    game_context().script.string_registers[7] = "a{s7}";
    // Each expansion of s7 leaves one 'a' and offers {s7} again. With a bound of 3 the text would
    // be "xaaa{s7}": the last token stays unexpanded, and the outer token, now starting with x, is
    // reported as invalid.
    const std::string expected = "INVALID TOKEN: <x" + std::string(kMaxNestedTokens, 'a') + "{s7}>";
    EXPECT_EQ(substitute("{x{s7}}"), expected);
    EXPECT_EQ(substitute("{s7}"), "a{s7}") << "a value at the top level is not scanned again";

    // Deep nesting ends at the depth bound instead of the stack's, and many
    // unmatched braces inside a token are passed over once each.
    const std::string deep = std::string(100000, '{') + "reg1" + std::string(100000, '}');
    // rfind with position 0 matches only at the start, so this checks the prefix and leaves open
    // how much of the nesting is echoed.
    EXPECT_EQ(substitute(deep.c_str()).rfind("INVALID TOKEN: <", 0), 0u);
    const std::string unmatched = "{x" + std::string(200000, '{');
    const std::string result = substitute(unmatched.c_str());
    EXPECT_EQ(result.rfind("INVALID TOKEN: <x{{{", 0), 0u);
    EXPECT_EQ(result.size(), static_cast<size_t>(EngineString::kFormatBufferSize)) << "cut like every formatted text";
}

}  // namespace

}  // namespace zyn::campaign
