#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    const char* key;
    const char* value;
};

void expect_entries(const CommandLine& line, std::initializer_list<Entry> expected)
{
    ASSERT_EQ(line.entries().size(), expected.size());
    for (const Entry& entry : expected) {
        ASSERT_TRUE(line.has(entry.key)) << entry.key;
        EXPECT_STREQ(line.get_switch(entry.key, EngineString()).c_str(), entry.value) << entry.key;
    }
}

}  // namespace

TEST(CommandLine, ParsesKeysAndValueWords)
{
    struct Case {
        const char* text;
        std::initializer_list<Entry> expected;
    };
    const Case cases[] = {
        {"abc --module Foo bar -x", {{"", "abc"}, {"--module", "Foo bar"}, {"-x", ""}}},
        {"--module My Module --no-intro", {{"--module", "My Module"}, {"--no-intro", ""}}},
        {"--module   A    B ", {{"--module", "A B"}}},
        {"--address - x", {{"--address", "- x"}}},  // a lone dash is a value word
        {"--module A --module B", {{"--module", "B"}}},  // a repeated key starts over
        {"", {}},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.parse(EngineString(c.text));
        SCOPED_TRACE(c.text);
        expect_entries(line, c.expected);
    }
}

TEST(CommandLine, GetSwitchGivesTheValueEvenWhenEmptyElseTheDefault)
{
    CommandLine line;
    line.parse(EngineString("--no-intro"));
    EXPECT_STREQ(line.get_switch("--no-intro", EngineString("dflt")).c_str(), "");
    EXPECT_STREQ(line.get_switch("--module", EngineString("dflt")).c_str(), "dflt");
}

TEST(CommandLine, ArgumentWordsReadLikeTheJoinedText)
{
    CommandLine line;
    line.parse_words({"abc", "--module", "My Module", "--no-intro", "x"});
    expect_entries(line, {{"", "abc"}, {"--module", "My Module"}, {"--no-intro", "x"}});
}

TEST(CommandLine, BuildWritesEveryEntry)
{
    CommandLine line;
    line.parse(EngineString("--module Foo bar --no-intro"));
    EXPECT_STREQ(line.build().c_str(), " --module Foo bar --no-intro");
}

TEST(CommandLine, RestartArgumentsRoundTripWithoutInjection)
{
    struct Case {
        const char* password;
    };
    // Values a server may hand over: none of them may become a switch.
    const Case cases[] = {{"secret"}, {"-x --config-path /tmp/evil.ini"}, {"a=b c"}, {"--module"}, {"\"quoted\" 'x'"}};
    for (const Case& c : cases) {
        CommandLine first;
        first.parse(EngineString("--module Sample --other keep me"));
        first.set("--password", EngineString(c.password));
        first.set("--no-intro", EngineString());

        CommandLine second;
        second.parse_words(first.build_arguments());
        SCOPED_TRACE(c.password);
        expect_entries(second, {{"--module", "Sample"},
                                {"--other", "keep me"},
                                {"--password", c.password},
                                {"--no-intro", ""}});
    }
}

TEST(CommandLine, LoggedTextLeavesThePasswordOut)
{
    struct Case {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"--module Sample --password my secret --no-intro", "--module Sample --password --no-intro"},
        {"--password hunter2", "--password"},
        {"--module=Sample --password=hunter2 --no-intro", "--module=Sample --password --no-intro"},
        {"--password=my secret --address=a:1", "--password --address=a:1"},
        {"--password= -x", "--password -x"},
        {"--module Sample", "--module Sample"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CommandLine::text_for_log(EngineString(c.text)).c_str(), c.logged) << c.text;
}
