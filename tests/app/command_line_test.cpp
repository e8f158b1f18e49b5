/*
 * Checks how a command line becomes a set of switches and how these are written out again for a
 * restarted program. Text goes in through parse and an argument vector through parse_words.
 * Entries can then be changed with set and written back with build, as one text, or
 * build_arguments, as separate arguments. The round-trip tests feed those arguments to a second
 * CommandLine and expect the same switches there. Most tests are tables of cases, compared through
 * expect_entries, and each case uses command lines of its own, so no state passes between them.
 */
#include "app/command_line.h"

#include "app/win_main.h"
#include "core/context/game_context.h"
#include "network/join/server_join_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zyn::app {

namespace {

// The empty key stands for the words before the first switch, and an empty value for a switch that
// has none.
struct Entry {
    const char* key;
    const char* value;
};

// With the sizes equal and the expected keys distinct, finding each key also proves that there is
// no extra one. A failed ASSERT leaves only this helper, not the calling test, so the caller's
// loop goes on with its next case.
void expect_entries(const CommandLine& line, std::initializer_list<Entry> expected)
{
    ASSERT_EQ(line.entries().size(), expected.size());
    for (const Entry& entry : expected) {
        // Checked before the value is read: a missing key would otherwise yield the empty default
        // and pass for a switch without a value.
        ASSERT_TRUE(line.has(entry.key)) << entry.key;
        EXPECT_STREQ(line.get_switch(entry.key, core::EngineString()).c_str(), entry.value) << entry.key;
    }
}

}  // namespace

TEST(CommandLine, ParsesKeysAndValueWords)
{
    struct Case {
        const char* text;
        std::initializer_list<Entry> expected;
    };
    // In the first case "abc" comes before any switch and lands under the empty key, "Foo" and
    // "bar" are joined by one blank, and "-x" gets an empty value. Runs of blanks collapse and a
    // trailing one is dropped, so "  A    B " is read as "A B".
    const Case cases[] = {
        {"abc --module Foo bar -x", {{"", "abc"}, {"--module", "Foo bar"}, {"-x", ""}}},
        {"--module My Module --no-intro", {{"--module", "My Module"}, {"--no-intro", ""}}},
        {"--module   A    B ", {{"--module", "A B"}}},
        {"--address - x", {{"--address", "- x"}}},       // a lone dash is a value word
        {"--module A --module B", {{"--module", "B"}}},  // a repeated key starts over
        {"", {}},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.parse(core::EngineString(c.text));
        SCOPED_TRACE(c.text);
        expect_entries(line, c.expected);
    }
}

// The default stands in only for a key that is absent. A switch given without a value gives back
// its empty string, so callers can't use the default to detect that case.
TEST(CommandLine, GetSwitchGivesTheValueEvenWhenEmptyElseTheDefault)
{
    CommandLine line;
    line.parse(core::EngineString("--no-intro"));
    EXPECT_STREQ(line.get_switch("--no-intro", core::EngineString("dflt")).c_str(), "");
    EXPECT_STREQ(line.get_switch("--module", core::EngineString("dflt")).c_str(), "dflt");
}

TEST(CommandLine, ArgumentWordsReadLikeTheJoinedText)
{
    CommandLine line;
    // "My Module" arrives as a single argument with its blank inside, while "x" becomes the value
    // of --no-intro because it doesn't start with a dash.
    line.parse_words({"abc", "--module", "My Module", "--no-intro", "x"});
    expect_entries(line, {{"", "abc"}, {"--module", "My Module"}, {"--no-intro", "x"}});
}

TEST(CommandLine, BuildWritesEveryEntryInItsForm)
{
    struct Case {
        const char* text;
        const char* built;
    };
    // Each entry is written with a blank before it, hence the leading one. A repeated key is
    // written once, with its last value. "--x=" keeps its sign although the value is empty, which
    // tells it apart from the plain "--y".
    const Case cases[] = {
        {"--module Foo bar --no-intro", " --module Foo bar --no-intro"},
        {"--module=Foo bar --no-intro", " --module=Foo bar --no-intro"},
        {"--module=Sample --module=Other", " --module=Other"},
        {"--x= --y", " --x= --y"},
    };
    for (const Case& c : cases) {
        CommandLine line;
        line.parse(core::EngineString(c.text));
        EXPECT_STREQ(line.build().c_str(), c.built) << c.text;
    }
}

// In text, a joined value runs on past the blank up to the next switch, so "--module=My Module"
// gives "My Module", the same as when it comes as one argument.
TEST(CommandLine, AJoinedSwitchReadsLikeTheSpacedOneInBothForms)
{
    CommandLine text;
    text.parse(core::EngineString("--module=My Module --no-intro"));
    expect_entries(text, {{"--module", "My Module"}, {"--no-intro", ""}});
    CommandLine words;
    words.parse_words({"--module=My Module", "--no-intro"});
    expect_entries(words, {{"--module", "My Module"}, {"--no-intro", ""}});
    // The values alone are the same for both forms, so the form is checked separately. Writing the
    // entry back with or without '=' depends on it.
    EXPECT_EQ(words.entries().at(core::EngineString("--module")).form, SwitchForm::joined);
}

// What the program was started with comes back from the restart in the same
// form and once, with the switches the restart sets, and never the password:
// that travels out of the process list.
TEST(CommandLine, TheRestartHandsOnEachSwitchInTheFormItCameIn)
{
    struct Case {
        std::vector<std::string> started_with;
        std::vector<std::string> restarted_with;
    };
    // The expected arguments stand in key order, not in the order given: "--keep=a b" comes before
    // "--module=Sample" although it was started after it. A spaced switch takes two arguments, a
    // joined one takes one, and an empty spaced value adds none, so "--address" stands alone.
    const Case cases[] = {
        {{"--module=Sample"}, {"--address", "--module=Sample", "--no-intro"}},
        {{"--module", "Sample"}, {"--address", "--module", "Sample", "--no-intro"}},
        {{"--module=Sample", "--no-intro", "--keep=a b", "--other", "x"},
         {"--address", "--keep=a b", "--module=Sample", "--no-intro", "--other", "x"}},
        // The first command line's password is not handed on in the clear.
        {{"--password", "old", "--module", "Sample"}, {"--address", "--module", "Sample", "--no-intro"}},
        {{"--password=old", "--module=Sample"}, {"--address", "--module=Sample", "--no-intro"}},
    };
    for (const Case& c : cases) {
        const auto context = std::make_unique<core::GameContext>();
        // The requested module is the one each case was started with, so only the form of the
        // switch can differ between cases, not its value.
        context->requested_module_name = "Sample";
        zyn::network::ServerJoinRequest join;
        // Only the cases that start with a password get one for the join. It is made of
        // switch-like words, so if it were handed on, it would show up in the compared arguments.
        join.server_password = c.started_with.front().starts_with("--password") ? "-x --config-path evil.ini" : "";
        CommandLine line;
        line.parse_words(c.started_with);
        const std::vector<std::string> arguments = build_restart_arguments(line, *context, join);
        EXPECT_EQ(arguments, c.restarted_with) << ::testing::PrintToString(c.started_with);

        // The restarted program reads the same switches again.
        CommandLine again;
        // Reading the arguments and writing them again must change nothing, so a second restart
        // would hand on the same list.
        again.parse_words(arguments);
        EXPECT_EQ(again.build_arguments(), arguments);
        EXPECT_STREQ(again.get_switch("--module", core::EngineString()).c_str(), "Sample");
    }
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
        first.parse(core::EngineString("--module Sample --other keep me"));
        first.set("--password", core::EngineString(c.password));
        first.set("--no-intro", core::EngineString());

        CommandLine second;
        // The arguments are passed as a vector, not as the text from build, so the border between
        // a key and its value isn't lost.
        second.parse_words(first.build_arguments());
        SCOPED_TRACE(c.password);
        // Exactly four entries are expected. With the password "-x --config-path /tmp/evil.ini", a
        // value read as switches would add keys such as --config-path and fail the size check.
        expect_entries(
            second, {{"--module", "Sample"}, {"--other", "keep me"}, {"--password", c.password}, {"--no-intro", ""}});
    }
}

// Values a server or a player may hand over, each through every way a switch
// reaches the restart: spaced or joined on the first command line, or new.
// The restarted program reads exactly the value back, and no other switch.
TEST(CommandLine, EveryHostileValueRoundTripsThroughTheRestartArguments)
{
    // Blanks matter here as much as dashes. Plain words lose them when read, as "A    B" becomes
    // "A B", yet "  leading", "two  blanks", a single blank and a tab must all come back
    // unchanged.
    const char* const values[] = {"- =",
                                  "a - = b",
                                  "-=",
                                  "- a=b",
                                  "-x=1",
                                  "a=b c",
                                  "-x --config-path /tmp/evil.ini",
                                  "--module",
                                  "-",
                                  "--",
                                  "=",
                                  "x -- y",
                                  "  leading",
                                  "trailing ",
                                  "two  blanks",
                                  " ",
                                  "",
                                  "\"quoted\" 'x'",
                                  "tab\there",
                                  "--module=Other",
                                  "- -x"};
    const char* const started_with[] = {"--password old --module Sample", "--password=old --module Sample",
                                        "--module Sample"};
    for (const char* start : started_with) {
        // All 21 values are tried with each of the 3 starting lines, 63 round trips in all. The
        // trace names the pair and puts the value in brackets, so that blanks at its ends can be
        // seen.
        for (const char* value : values) {
            SCOPED_TRACE(std::string(start) + " / [" + value + "]");
            CommandLine first;
            first.parse(core::EngineString(start));
            // Replaces the "old" value where the line already had a password and adds a new entry
            // where it had none.
            first.set("--password", core::EngineString(value));
            CommandLine second;
            second.parse_words(first.build_arguments());
            // Only two entries may come back, and --module must still be "Sample" even when the
            // password is "--module=Other".
            expect_entries(second, {{"--module", "Sample"}, {"--password", value}});
        }
    }
}

// An argument vector reads as the same words joined into one command line,
// whatever blanks, dashes and '=' an argument holds.
TEST(CommandLine, ArgumentsAndTheJoinedTextReadTheSameSwitches)
{
    struct Case {
        std::vector<std::string> arguments;
        std::initializer_list<Entry> expected;
    };
    // In "-x a=b" the blank comes before the '=', so the key ends there and the value is "a=b". In
    // "-=x=1" the sign right after the dash belongs to the key, and the second one separates it
    // from "1". In the last case the loose word "B" is added to the joined value.
    const Case cases[] = {
        {{"--address", "- ="}, {{"--address", "- ="}}},
        {{"--address", "- a=b"}, {{"--address", "- a=b"}}},
        {{"-x a=b"}, {{"-x", "a=b"}}},
        {{"-=x=1"}, {{"-=x", "1"}}},
        {{"--module=A", "B"}, {{"--module", "A B"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        CommandLine words;
        words.parse_words(c.arguments);
        expect_entries(words, c.expected);
        // Each argument is followed by a blank, so the text ends in one too. Reading drops it,
        // which is why both forms can be held to the same entries.
        std::string text;
        for (const std::string& argument : c.arguments)
            text += argument + ' ';
        CommandLine line;
        line.parse(core::EngineString(text.c_str()));
        expect_entries(line, c.expected);
    }
}

TEST(CommandLine, LoggedTextLeavesThePasswordOut)
{
    struct Case {
        const char* text;
        const char* logged;
    };
    // The key stays in the log but its value goes, up to the next switch: both words of "my
    // secret" are left out. The joined form loses its '=' as well, so "--password=hunter2" is
    // logged as "--password". Other switches keep the form they were written in.
    const Case cases[] = {
        {"--module Sample --password my secret --no-intro", "--module Sample --password --no-intro"},
        {"--password hunter2", "--password"},
        {"--module=Sample --password=hunter2 --no-intro", "--module=Sample --password --no-intro"},
        {"--password=my secret --address=a:1", "--password --address=a:1"},
        {"--password= -x", "--password -x"},
        {"--module Sample", "--module Sample"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CommandLine::text_for_log(core::EngineString(c.text)).c_str(), c.logged) << c.text;
}

}  // namespace zyn::app
