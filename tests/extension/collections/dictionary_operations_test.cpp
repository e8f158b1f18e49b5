// The dictionary operations (3200-3222) as scripts run them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "extension/game_world.h"
#include "extension/storage_fixture.h"
#include "script/interpreter/script_interpreter.h"
#include "support/failing_writes.h"

namespace zyn::extension {

namespace {

// Runs dictionary opcodes through the script interpreter and checks what a script could observe:
// the returned condition, registers, files on disk and log lines. Operands that carry text or
// positions are register numbers, so a test parks the key in a string register and passes that
// number. The fixture helpers work through string registers 100 to 103, and a test that keeps a
// key in register 100 must set it again after calling one. Bad input mostly still returns true, so
// the log is where a failure shows. Tests that run a loop install the game's script host first and
// remove it afterwards.
constexpr int32_t kText = 1, kBinary = 0;

class DictionaryOperationsTest : public StorageTest {
protected:
    int64_t create() { return compute(script::kOpDictionaryCreate, -1, {}); }
    // Stores the pairs; keys and values go through string registers 100 and 101.
    void set(int64_t dictionary, std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        // Each pair overwrites registers 100 and 101, so after the call they hold the last key and
        // value rather than what the test had put there.
        for (const auto& [key, value] : pairs) {
            s(100) = key;
            s(101) = value;
            EXPECT_TRUE(run(script::kOpDictionarySetString, {dictionary, 100, 101}));
        }
    }
    // Passes register 102 as the default operand, so a missing key reads as "(absent)" and stays
    // distinct from a key whose value is the empty text. The tests rely on that difference when
    // they look up an empty value.
    std::string get(int64_t dictionary, const char* key)
    {
        s(100) = key;
        s(102) = "(absent)";
        // Emptied first so that a read which writes nothing cannot return the result of an earlier
        // call.
        s(103) = "";
        run(script::kOpDictionaryGetString, {103, dictionary, 100, 102});
        return s(103).c_str();
    }
    int64_t count(int64_t dictionary) { return compute(script::kOpDictionaryStoreCount, -1, {dictionary}); }
};

TEST_F(DictionaryOperationsTest, ValuesKeysAndCounts)
{
    const int64_t dictionary = create();
    EXPECT_TRUE(run(script::kOpDictionaryIsEmpty, {dictionary}));
    set(dictionary, {{"name", "Wes"}, {"gold", "12abc"}});
    EXPECT_FALSE(run(script::kOpDictionaryIsEmpty, {dictionary}));
    EXPECT_EQ(count(dictionary), 2);
    s(100) = "gold";
    // The stored text is "12abc"; the integer read takes the leading digits and ignores the rest,
    // giving 12.
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 100}), 12);
    s(100) = "name";
    // The key exists with the value "Wes", so the result is 0 and not the default 9. The default
    // stands in for a missing key, not for text that is no number.
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 100, 9}), 0) << "no digits";
    s(100) = "absent";
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 100, 9}), 9);
    // Register 100 still holds "absent", so this creates that key. The integer is kept as text,
    // which is why the string read that follows finds "-40".
    EXPECT_TRUE(run(script::kOpDictionarySetInt, {dictionary, 100, -40}));
    EXPECT_EQ(get(dictionary, "absent"), "-40");

    // Old content in the destination shows that a miss overwrites it with empty text instead of
    // leaving it alone.
    s(5) = "old";
    s(100) = "missing";
    EXPECT_TRUE(run(script::kOpDictionaryGetString, {5, dictionary, 100}));
    EXPECT_EQ(s(5), "") << "no default operand: the empty text";
    EXPECT_TRUE(run(script::kOpDictionaryHasKey, {dictionary, 100}) == false);
    s(100) = "name";
    EXPECT_TRUE(run(script::kOpDictionaryHasKey, {dictionary, 100}));

    // The keys are now "absent", "gold" and "name" in key order. Index -1 gives the first of them,
    // and index 3 is one past the last, which gives empty text without an error.
    EXPECT_TRUE(run(script::kOpDictionaryGetKey, {6, dictionary, -1}));
    EXPECT_EQ(s(6), "absent");
    EXPECT_TRUE(run(script::kOpDictionaryGetKey, {6, dictionary, 3}));
    EXPECT_EQ(s(6), "") << "past the end";

    // Register 100 holds "name". The first call takes the count from 3 to 2; the second finds no
    // such key, still returns true and changes nothing.
    EXPECT_TRUE(run(script::kOpDictionaryRemoveKey, {dictionary, 100}));
    EXPECT_TRUE(run(script::kOpDictionaryRemoveKey, {dictionary, 100}));
    EXPECT_EQ(count(dictionary), 2);
    EXPECT_TRUE(run(script::kOpDictionaryClear, {dictionary}));
    EXPECT_TRUE(run(script::kOpDictionaryIsEmpty, {dictionary}));
    EXPECT_TRUE(log_lines().empty());
}

// A dictionary of one entry, read by position, through a loop and through
// both file forms (an entry with an empty key and an empty value is the
// smallest a file holds); keys it lacks, read without a default operand.
TEST_F(DictionaryOperationsTest, AOneEntryDictionaryAndKeysItLacksWithoutADefault)
{
    const int64_t dictionary = create();
    set(dictionary, {{"only", "7"}});
    EXPECT_EQ(count(dictionary), 1);
    EXPECT_FALSE(run(script::kOpDictionaryIsEmpty, {dictionary}));
    struct KeyCase {
        int64_t index;
        const char* key;
    };
    // With a single key the valid index is 0. Negative indexes such as -5 fall back to it, while 1
    // and 2 give empty text.
    for (const KeyCase& c : {KeyCase{-5, "only"}, KeyCase{0, "only"}, KeyCase{1, ""}, KeyCase{2, ""}}) {
        // Reset each round, so the empty results for 1 and 2 come from a write and not from
        // leftovers.
        s(6) = "old";
        EXPECT_TRUE(run(script::kOpDictionaryGetKey, {6, dictionary, c.index}));
        EXPECT_EQ(s(6), c.key) << c.index;
    }

    s(100) = "lacking";
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 100}), 0) << "no default operand: 0";
    s(0) = "not a default";  // an absent operand reads as 0, which names string register 0
    s(5) = "old";
    EXPECT_TRUE(run(script::kOpDictionaryGetString, {5, dictionary, 100}));
    EXPECT_EQ(s(5), "") << "no default operand: the empty text";
    // A non-identity value in the destination makes the identity found afterwards proof that the
    // read wrote it.
    pos(5).origin = {4.0f, 4.0f, 4.0f, 0.0f};
    pos(0).origin = {3.0f, 3.0f, 3.0f, 0.0f};  // nor position register 0
    EXPECT_TRUE(run(script::kOpDictionaryGetPosition, {5, dictionary, 100}));
    EXPECT_TRUE(pos(5).equals(core::kIdentityPosition)) << "no default operand: the identity";
    s(100) = "only";
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 100}), 7);

    script::set_script_host(&game_script_host());
    r(0) = -1;
    // The array starts with no elements and the loop body pushes once per round, so its size after
    // the walk is the number of rounds.
    run(script::kOpArrayCreate, {test_support::reg(0), 1, 0});
    const int64_t keys = r(0);
    script::StatementBlock collect = test_support::make_block(
        {{script::kOpLoopDictionaryKeys, {5, dictionary}}, {script::kOpArrayPush, {keys, 5}}, {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_statement_block(collect, 0, 0, 0, nullptr, nullptr));
    // An assertion that stops the test, because element 0 read next exists only if the loop ran.
    ASSERT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {keys, 0}), 1) << "one round";
    run(script::kOpArrayGetElement, {9, keys, 0});
    EXPECT_EQ(s(9), "only");
    script::set_script_host(nullptr);

    const int64_t blank = create();
    set(blank, {{"", ""}});
    s(10) = "one";
    for (const int32_t format : {kText, kBinary}) {
        EXPECT_TRUE(run(script::kOpDictionarySaveFile, {blank, 10, format}));
        const int64_t loaded = create();
        // Loading into a new dictionary means the single entry counted below can have come only
        // from the file.
        EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {loaded, 10, 0, format}));
        EXPECT_EQ(count(loaded), 1) << format;
        EXPECT_EQ(get(loaded, ""), "") << format;
    }
    // The explicit length of 20 is needed because the literal contains zero bytes; built from the
    // pointer alone, the string would end after its fifth byte and the comparison would miss the
    // rest.
    EXPECT_EQ(read_bytes(storage_path("one.zyndict")), std::string("DNYZ\x02\0\0\0\x01\0\0\0\0\0\0\0\0\0\0\0", 20));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(DictionaryOperationsTest, BadHandlesAreReportedAndKeepTheirDefaults)
{
    // The handle was valid once, so this covers a stale handle as opposed to a number that never
    // named anything.
    const int64_t dictionary = create();
    EXPECT_TRUE(run(script::kOpDictionaryFree, {dictionary}));
    const std::string error = script_error("operand [" + std::to_string(dictionary) + "] is not a valid dictionary");
    clear_log();
    EXPECT_TRUE(run(script::kOpDictionaryIsEmpty, {dictionary})) << "an invalid handle is empty";
    EXPECT_TRUE(logged(error));
    EXPECT_EQ(compute(script::kOpDictionaryStoreCount, -1, {dictionary}), 0);
    s(1) = "key";
    EXPECT_EQ(compute(script::kOpDictionaryStoreInt, -1, {dictionary, 1}), 0);
    // A script cannot take a true result here as proof that the key exists; the condition means
    // that only when the handle is valid.
    EXPECT_TRUE(run(script::kOpDictionaryHasKey, {dictionary, 1})) << "a failed check leaves the condition true";

    r(0) = -1;
    // A live handle of another kind: the check must look at what the handle refers to, not just
    // whether it is in use.
    run(script::kOpArrayCreate, {test_support::reg(0), 0, 1});
    const int64_t array = r(0);
    clear_log();
    EXPECT_TRUE(run(script::kOpDictionaryClear, {array}));
    EXPECT_TRUE(logged(script_error("operand [" + std::to_string(array) + "] is not a valid dictionary")));

    clear_log();
    s(2) = "a/b";
    // Both operands are bad at once, a negative handle and a name with a slash, so the two
    // messages show that the first failure does not skip the second check.
    EXPECT_TRUE(run(script::kOpDictionarySaveFile, {-3, 2, kText}));
    EXPECT_TRUE(logged(script_error("operand [-3] is not a valid dictionary")));
    EXPECT_TRUE(logged(script_error("invalid character in file path"))) << "both checks run";
}

TEST_F(DictionaryOperationsTest, CopyModes)
{
    const int64_t source = create();
    const int64_t target = create();
    set(source, {{"a", "new"}, {"b", "new"}});
    set(target, {{"a", "old"}, {"c", "old"}});
    // Mode 0 copies nothing: had "b" been added, the count would be 3. This differs from loading a
    // file, where mode 0 clears the dictionary and then fills it.
    EXPECT_TRUE(run(script::kOpDictionaryCopy, {target, source, 0}));
    EXPECT_EQ(count(target), 2);
    // Mode 2 adds the keys the target lacks: "b" arrives as "new" while "a" stays "old". Mode 1
    // then replaces "a" as well, and "c" survives both because the source has no such key.
    EXPECT_TRUE(run(script::kOpDictionaryCopy, {target, source, 2}));
    EXPECT_EQ(get(target, "a"), "old");
    EXPECT_EQ(get(target, "b"), "new");
    EXPECT_TRUE(run(script::kOpDictionaryCopy, {target, source, 1}));
    EXPECT_EQ(get(target, "a"), "new");
    EXPECT_EQ(get(target, "c"), "old") << "the target is never cleared";
    // Source and target are the same dictionary here, so the copy writes to what it reads; the
    // three keys a, b and c must come through unchanged in number.
    EXPECT_TRUE(run(script::kOpDictionaryCopy, {target, target, 1}));
    EXPECT_EQ(count(target), 3);
}

TEST_F(DictionaryOperationsTest, FilesLoadByMode)
{
    const int64_t saved = create();
    set(saved, {{"a", "file"}, {"b", "file"}});
    s(10) = "..save";  // used as "save"
    // The format picks the file as well as the encoding: text goes to save.ini and binary to
    // save.zyndict, so the two rounds do not overwrite each other.
    for (const int32_t format : {kText, kBinary}) {
        EXPECT_TRUE(run(script::kOpDictionarySaveFile, {saved, 10, format}));
        const int64_t loaded = create();
        set(loaded, {{"a", "own"}, {"c", "own"}});
        // The dictionary starts as a=own, c=own and the file holds a=file, b=file. Mode 2 gives
        // a=own, b=file, c=own; mode 1 changes a to file; mode 0 drops c and leaves the file's two
        // entries.
        EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {loaded, 10, 2, format}));
        EXPECT_EQ(get(loaded, "a"), "own") << "mode 2 keeps existing values";
        EXPECT_EQ(get(loaded, "b"), "file");
        EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {loaded, 10, 1, format}));
        EXPECT_EQ(get(loaded, "a"), "file") << "mode 1 overwrites";
        EXPECT_EQ(get(loaded, "c"), "own");
        EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {loaded, 10, 0, format}));
        EXPECT_EQ(count(loaded), 2) << "mode 0 clears first";
    }
    EXPECT_NE(read_bytes(storage_path("save.ini")), "(missing)");
    EXPECT_NE(read_bytes(storage_path("save.zyndict")), "(missing)");

    EXPECT_TRUE(run(script::kOpDictionaryDeleteFile, {10, kText}));
    EXPECT_EQ(read_bytes(storage_path("save.ini")), "(missing)");
    EXPECT_NE(read_bytes(storage_path("save.zyndict")), "(missing)");
    // Deleting a file that is already gone still returns true and, as the empty log checked below
    // shows, reports nothing.
    EXPECT_TRUE(run(script::kOpDictionaryDeleteFile, {10, kText}));
    const int64_t other = create();
    set(other, {{"x", "1"}});
    EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {other, 10, 1, kText}));
    EXPECT_EQ(count(other), 1) << "a missing file changes nothing";
    EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {other, 10, 0, kText}));
    EXPECT_EQ(count(other), 0) << "mode 0 has cleared before the load";
    EXPECT_TRUE(log_lines().empty());

    struct Case {
        const char* name;
        const char* message;
    };
    // Leading dots are dropped before the name is checked, so "..." is left with nothing and gets
    // the empty path message rather than the invalid character one.
    const Case cases[] = {{"...", "invalid empty file path"},
                          {"sub/file", "invalid character in file path"},
                          {"C:file", "invalid character in file path"},
                          {"a\\b", "invalid character in file path"}};
    for (const Case& c : cases) {
        s(11) = c.name;
        clear_log();
        EXPECT_TRUE(run(script::kOpDictionarySaveFile, {saved, 11, kBinary}));
        EXPECT_TRUE(logged(script_error(c.message))) << c.name;
    }
}

TEST_F(DictionaryOperationsTest, ASaveThatFailsIsReportedAsAFailedArraySaveIs)
{
    // A form that cannot hold an entry, or a folder that cannot take the
    // file: the old file stays, the log says which file and why, and the
    // script gets the error a failed array save gives; the operation stays true.
    const int64_t dictionary = create();
    set(dictionary, {{"plain", "value = with signs"}, {"break", "a\nb"}});
    s(10) = "round";
    // An existing file gives the failed save something to lose; finding these same bytes
    // afterwards shows that it was not truncated or half written.
    write_bytes(storage_path("round.ini"), "old=1\r\n");
    clear_log();
    EXPECT_TRUE(run(script::kOpDictionarySaveFile, {dictionary, 10, kText}));
    EXPECT_TRUE(logged(script_error("failed to save dictionary")));
    EXPECT_TRUE(logged("WARNING: Could not save " + storage_path("round.ini") +
                       ": the value of key 'break' holds a line break, which a key=value text file cannot hold; "
                       "the old file was kept"));
    EXPECT_EQ(read_bytes(storage_path("round.ini")), "old=1\r\n");

    // The binary form holds it whole.
    clear_log();
    // The same dictionary and base name now go to round.zyndict, so this save does not touch
    // round.ini.
    EXPECT_TRUE(run(script::kOpDictionarySaveFile, {dictionary, 10, kBinary}));
    EXPECT_TRUE(log_lines().empty());
    const int64_t loaded = create();
    EXPECT_TRUE(run(script::kOpDictionaryLoadFile, {loaded, 10, 0, kBinary}));
    EXPECT_EQ(get(loaded, "break"), "a\nb");
    EXPECT_EQ(get(loaded, "plain"), "value = with signs");

    // JSON holds the line break but not bytes that are not UTF-8.
    set(dictionary, {{"bytes", "\xFF\xFE"}});
    clear_log();
    EXPECT_TRUE(run(script::kOpDictionarySaveJson, {dictionary, 10}));
    EXPECT_TRUE(logged(script_error("failed to save dictionary")));
    EXPECT_EQ(read_bytes(storage_path("round.json")), "(missing)");
    // Unlike a failed lookup, which overwrites its destination with a default, a failed export
    // leaves the register as it was.
    s(20) = "untouched";
    clear_log();
    EXPECT_TRUE(run(script::kOpDictionaryExportUrlJson, {20, dictionary}));
    EXPECT_TRUE(logged(script_error("failed to write dictionary as URL-encoded JSON")));
    EXPECT_EQ(s(20), "untouched");

    const std::string folder = std::filesystem::path(storage_path("round.zyndict")).parent_path().string();
    // The save runs in a child process whose folder refuses writes. Expectations failing there
    // would not reach this test, so the lambda folds its checks into the exit code: 0 when the
    // operation returned true and both messages were logged, 1 otherwise.
    const test_support::ChildResult child =
        test_support::run_where_writes_fail(test_support::WriteObstacle::read_only_folder, folder, [&] {
            clear_log();
            const bool ran = run(script::kOpDictionarySaveFile, {loaded, 10, kBinary});
            const bool said = logged(script_error("failed to save dictionary")) &&
                              logged("WARNING: Could not save " + storage_path("round.zyndict") +
                                     ": Permission denied; the old file was kept");
            return ran && said ? 0 : 1;
        });
    // The exit code means something only if the child ended normally, so this is checked first.
    ASSERT_TRUE(child.exited) << child.error_output;
    EXPECT_EQ(child.exit_code, 0) << "the failed save was not reported";
}

TEST_F(DictionaryOperationsTest, PositionsJsonAndUrlForms)
{
    const int64_t dictionary = create();
    pos(4).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    s(1) = "camp";
    EXPECT_TRUE(run(script::kOpDictionarySetPosition, {dictionary, 1, 4}));
    EXPECT_TRUE(run(script::kOpDictionaryGetPosition, {5, dictionary, 1}));
    EXPECT_TRUE(pos(5).equals(pos(4)));
    s(1) = "absent";
    pos(6).origin = {7.0f, 7.0f, 7.0f, 0.0f};
    // The fourth operand names position register 6 as the default. It leaves 7, 7, 7 in register
    // 5, so the identity expected from the next read has to be written over it.
    EXPECT_TRUE(run(script::kOpDictionaryGetPosition, {5, dictionary, 1, 6}));
    EXPECT_TRUE(pos(5).equals(pos(6)));
    EXPECT_TRUE(run(script::kOpDictionaryGetPosition, {5, dictionary, 1}));
    EXPECT_TRUE(pos(5).equals(core::kIdentityPosition));

    set(dictionary, {{"count", "5"}});
    s(10) = "state";
    EXPECT_TRUE(run(script::kOpDictionarySaveJson, {dictionary, 10}));
    // Numbers are written as quoted strings, since the dictionary keeps its values as text.
    EXPECT_NE(read_bytes(storage_path("state.json")).find("\t\"count\" : \"5\""), std::string::npos);
    const int64_t loaded = create();
    EXPECT_TRUE(run(script::kOpDictionaryLoadJson, {loaded, 10, 0}));
    EXPECT_EQ(count(loaded), 2);
    EXPECT_TRUE(run(script::kOpDictionaryDeleteJson, {10}));
    EXPECT_EQ(read_bytes(storage_path("state.json")), "(missing)");

    EXPECT_TRUE(run(script::kOpDictionaryExportUrlJson, {20, dictionary}));
    const int64_t imported = create();
    EXPECT_TRUE(run(script::kOpDictionaryImportUrlJson, {imported, 20, 0}));
    EXPECT_EQ(get(imported, "count"), "5");
    s(21) = "%5B1%5D";  // an array, not an object
    EXPECT_TRUE(run(script::kOpDictionaryImportUrlJson, {imported, 21, 0}));
    EXPECT_EQ(count(imported), 0) << "mode 0 cleared, nothing added";

    const int64_t empty = create();
    // Register 10 still holds "state", whose file was deleted above, so this save creates it anew.
    // The entry added afterwards makes the final count of 0 show that loading cleared the
    // dictionary.
    EXPECT_TRUE(run(script::kOpDictionarySaveJson, {empty, 10}));
    set(empty, {{"own", "1"}});
    EXPECT_TRUE(run(script::kOpDictionaryLoadJson, {empty, 10, 0}));
    EXPECT_EQ(count(empty), 0) << "an empty dictionary saved as JSON loads back";
}

// The script machine's loop over a dictionary's keys, through the program's
// script host: key order, a body that removes keys, a freed dictionary.
TEST_F(DictionaryOperationsTest, LoopsWalkTheKeysInKeyOrder)
{
    script::set_script_host(&game_script_host());
    const int64_t dictionary = create();
    set(dictionary, {{"b", "2"}, {"a", "1"}, {"c", "3"}});
    r(0) = -1;
    run(script::kOpArrayCreate, {test_support::reg(0), 1, 0});
    const int64_t keys = r(0);
    // The keys the last walk pushed, in order; the list is emptied for the next walk.
    auto walked = [&] {
        std::vector<std::string> texts;
        for (int64_t i = 0; i < compute(script::kOpArrayStoreDimensionSize, -1, {keys, 0}); ++i) {
            run(script::kOpArrayGetElement, {9, keys, i});
            texts.emplace_back(s(9).c_str());
        }
        // Shrinking to one element and popping it empties the list whatever its length: 3 becomes
        // 1 and then 0, and an already empty list grows to 1 and returns to 0. The pop overwrites
        // string register 9, used here as scratch.
        run(script::kOpArrayResize, {keys, 0, 1});
        run(script::kOpArrayPop, {9, keys});
        return texts;
    };

    script::StatementBlock collect = test_support::make_block(
        {{script::kOpLoopDictionaryKeys, {5, dictionary}}, {script::kOpArrayPush, {keys, 5}}, {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_statement_block(collect, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(walked(), (std::vector<std::string>{"a", "b", "c"}));

    // Into a bad string register: each round still runs, and reports the register.
    clear_log();
    // Counts rounds without using the key, because the loop has no valid register to deliver it
    // to.
    r(1) = 0;
    script::StatementBlock bad_register = test_support::make_block({{script::kOpLoopDictionaryKeys, {128, dictionary}},
                                                                    {script::kOpAdd, {test_support::reg(1), 1}},
                                                                    {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_statement_block(bad_register, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(r(1), 3);
    EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(), "SCRIPT ERROR: Invalid Register ID: 128"), 3);

    // The walk goes by position. Position 0 gives "a", whose removal leaves b, c; position 1 is
    // now "c", whose removal leaves b; position 2 is past the end. "b" is never visited and
    // remains as the one key for the next block.
    script::StatementBlock remove = test_support::make_block({{script::kOpLoopDictionaryKeys, {5, dictionary}},
                                                              {script::kOpArrayPush, {keys, 5}},
                                                              {script::kOpDictionaryRemoveKey, {dictionary, 5}},
                                                              {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_statement_block(remove, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(walked(), (std::vector<std::string>{"a", "c"})) << "each removal moves the later keys up";
    EXPECT_EQ(count(dictionary), 1);

    // The key is pushed before the dictionary is freed, so one round is recorded; the loop must
    // then notice the dead handle when it looks for the next key.
    script::StatementBlock free_inside = test_support::make_block({{script::kOpLoopDictionaryKeys, {5, dictionary}},
                                                                   {script::kOpArrayPush, {keys, 5}},
                                                                   {script::kOpDictionaryFree, {dictionary}},
                                                                   {script::kOpTryEnd}});
    EXPECT_TRUE(script::run_statement_block(free_inside, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(walked(), std::vector<std::string>{"b"}) << "a freed dictionary ends the walk";
    // The first block still carries the freed handle. Running it again completes normally with no
    // rounds instead of failing the block.
    EXPECT_TRUE(script::run_statement_block(collect, 0, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(walked().empty()) << "no dictionary, no round";
    script::set_script_host(nullptr);
}

}  // namespace

}  // namespace zyn::extension
