// The dictionary operations (3200-3222) as scripts run them.

#include <gtest/gtest.h>

#include "extension/storage_fixture.h"

namespace {

constexpr uint32_t kCreate = 3200, kFree = 3201, kLoad = 3202, kCopy = 3203, kSave = 3204, kClear = 3205,
                   kIsEmpty = 3206, kHasKey = 3207, kCount = 3208, kDeleteFile = 3209, kGetString = 3210,
                   kGetInt = 3211, kSetString = 3212, kSetInt = 3213, kKeyAt = 3214, kGetPosition = 3215,
                   kSetPosition = 3216, kLoadJson = 3217, kSaveJson = 3218, kImportUrl = 3219,
                   kExportUrl = 3220, kRemoveKey = 3221, kDeleteJson = 3222;
// These values are the format operand of save, load and delete. With the name "save", text goes to
// save.ini and binary to save.zyndict.
constexpr int32_t kText = 1, kBinary = 0;

class DictionaryOperationsTest : public StorageTest {
protected:
    int64_t create() { return compute(kCreate, -1, {}); }
    // Stores the pairs; keys and values go through string registers 100 and 101.
    void set(int64_t dictionary, std::initializer_list<std::pair<const char*, const char*>> pairs)
    {
        // Registers 100 and 101 are overwritten on each round, so a test must set s(100) again
        // before it uses its own key there.
        for (const auto& [key, value] : pairs) {
            s(100) = key;
            s(101) = value;
            EXPECT_TRUE(run(kSetString, {dictionary, 100, 101}));
        }
    }
    std::string get(int64_t dictionary, const char* key)
    {
        s(100) = key;
        // The default differs from empty text, so a missing key can be told from one stored with
        // an empty value.
        s(102) = "(absent)";
        // Emptying the destination first keeps the result of an earlier call from passing for this
        // one.
        s(103) = "";
        // The operands are the destination register, the dictionary, the key register and the
        // default register. The key stays in s(100) afterwards.
        run(kGetString, {103, dictionary, 100, 102});
        return s(103).c_str();
    }
    int64_t count(int64_t dictionary) { return compute(kCount, -1, {dictionary}); }
};

TEST_F(DictionaryOperationsTest, ValuesKeysAndCounts)
{
    const int64_t dictionary = create();
    EXPECT_TRUE(run(kIsEmpty, {dictionary}));
    set(dictionary, {{"name", "Wes"}, {"gold", "12abc"}});
    EXPECT_FALSE(run(kIsEmpty, {dictionary}));
    EXPECT_EQ(count(dictionary), 2);
    s(100) = "gold";
    // Reading "12abc" as a number takes the leading digits, 12, and ignores the rest.
    EXPECT_EQ(compute(kGetInt, -1, {dictionary, 100}), 12);
    s(100) = "name";
    // The default 9 is not used here because the key exists. Its text "Wes" has no digits and
    // reads as 0, while the absent key below does give 9.
    EXPECT_EQ(compute(kGetInt, -1, {dictionary, 100, 9}), 0) << "no digits";
    s(100) = "absent";
    EXPECT_EQ(compute(kGetInt, -1, {dictionary, 100, 9}), 9);
    // s(100) still holds "absent", so this adds a third key, stored as the text "-40".
    EXPECT_TRUE(run(kSetInt, {dictionary, 100, -40}));
    EXPECT_EQ(get(dictionary, "absent"), "-40");

    // The old text shows that the read really writes its destination, even when the key is
    // missing.
    s(5) = "old";
    s(100) = "missing";
    EXPECT_TRUE(run(kGetString, {5, dictionary, 100}));
    EXPECT_EQ(s(5), "") << "no default operand: the empty text";
    EXPECT_TRUE(run(kHasKey, {dictionary, 100}) == false);
    s(100) = "name";
    EXPECT_TRUE(run(kHasKey, {dictionary, 100}));

    // A negative index gives the first key. Keys come in sorted order, here absent, gold, name,
    // not in the order they were set.
    EXPECT_TRUE(run(kKeyAt, {6, dictionary, -1}));
    EXPECT_EQ(s(6), "absent");
    EXPECT_TRUE(run(kKeyAt, {6, dictionary, 3}));
    EXPECT_EQ(s(6), "") << "past the end";

    // s(100) is still "name". The first call removes it and the second finds nothing, yet both are
    // true and the count goes from 3 to 2.
    EXPECT_TRUE(run(kRemoveKey, {dictionary, 100}));
    EXPECT_TRUE(run(kRemoveKey, {dictionary, 100}));
    EXPECT_EQ(count(dictionary), 2);
    EXPECT_TRUE(run(kClear, {dictionary}));
    EXPECT_TRUE(run(kIsEmpty, {dictionary}));
    // A missing key, an index past the end and a repeated removal are ordinary results, so none of
    // them logs an error.
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(DictionaryOperationsTest, BadHandlesAreReportedAndKeepTheirDefaults)
{
    // The number is kept after the dictionary is freed, so the statements below get a handle that
    // once was valid.
    const int64_t dictionary = create();
    EXPECT_TRUE(run(kFree, {dictionary}));
    const std::string error = script_error("operand [" + std::to_string(dictionary) + "] is not a valid dictionary");
    clear_log();
    EXPECT_TRUE(run(kIsEmpty, {dictionary})) << "an invalid handle is empty";
    EXPECT_TRUE(logged(error));
    EXPECT_EQ(compute(kCount, -1, {dictionary}), 0);
    s(1) = "key";
    EXPECT_EQ(compute(kGetInt, -1, {dictionary, 1}), 0);
    EXPECT_TRUE(run(kHasKey, {dictionary, 1})) << "a failed check leaves the condition true";

    // The handle that statement 5000 leaves in register 0 names an array. The dictionary check
    // must refuse it with the same message as a freed handle.
    r(0) = -1;
    run(5000, {reg(0), 0, 1});
    const int64_t array = r(0);
    clear_log();
    EXPECT_TRUE(run(kClear, {array}));
    EXPECT_TRUE(logged(script_error("operand [" + std::to_string(array) + "] is not a valid dictionary")));

    clear_log();
    s(2) = "a/b";
    // Both operands are bad at once, the handle -3 and the name with a slash. The first failure
    // must not hide the second.
    EXPECT_TRUE(run(kSave, {-3, 2, kText}));
    EXPECT_TRUE(logged(script_error("operand [-3] is not a valid dictionary")));
    EXPECT_TRUE(logged(script_error("invalid character in file path"))) << "both checks run";
}

TEST_F(DictionaryOperationsTest, CopyModes)
{
    const int64_t source = create();
    const int64_t target = create();
    set(source, {{"a", "new"}, {"b", "new"}});
    set(target, {{"a", "old"}, {"c", "old"}});
    // Mode 0 leaves the target as it was, with a and c. The check of a after the next copy would
    // give "new" if this one had cleared or overwritten anything. Loading differs, since mode 0
    // clears there.
    EXPECT_TRUE(run(kCopy, {target, source, 0}));
    EXPECT_EQ(count(target), 2);
    // Mode 2 adds only keys the target lacks: b comes in and a stays "old", which makes three
    // keys.
    EXPECT_TRUE(run(kCopy, {target, source, 2}));
    EXPECT_EQ(get(target, "a"), "old");
    EXPECT_EQ(get(target, "b"), "new");
    // Mode 1 overwrites shared keys, so a becomes "new", and c, which the source lacks, is kept.
    EXPECT_TRUE(run(kCopy, {target, source, 1}));
    EXPECT_EQ(get(target, "a"), "new");
    EXPECT_EQ(get(target, "c"), "old") << "the target is never cleared";
    // A dictionary copied onto itself must come through with its three keys.
    EXPECT_TRUE(run(kCopy, {target, target, 1}));
    EXPECT_EQ(count(target), 3);
}

TEST_F(DictionaryOperationsTest, FilesLoadByMode)
{
    const int64_t saved = create();
    set(saved, {{"a", "file"}, {"b", "file"}});
    s(10) = "..save";  // used as "save"
    for (const int32_t format : {kText, kBinary}) {
        EXPECT_TRUE(run(kSave, {saved, 10, format}));
        const int64_t loaded = create();
        set(loaded, {{"a", "own"}, {"c", "own"}});
        // The operands are the dictionary, the name register, the mode and the format. The modes
        // run in the order 2, 1, 0 because each check needs what the one before left: "own" must
        // still be there for mode 2, and c must survive until mode 0 drops it.
        EXPECT_TRUE(run(kLoad, {loaded, 10, 2, format}));
        EXPECT_EQ(get(loaded, "a"), "own") << "mode 2 keeps existing values";
        EXPECT_EQ(get(loaded, "b"), "file");
        EXPECT_TRUE(run(kLoad, {loaded, 10, 1, format}));
        EXPECT_EQ(get(loaded, "a"), "file") << "mode 1 overwrites";
        EXPECT_EQ(get(loaded, "c"), "own");
        // Before this load the dictionary holds a, b and c. Clearing removes c and the file brings
        // back a and b, hence 2.
        EXPECT_TRUE(run(kLoad, {loaded, 10, 0, format}));
        EXPECT_EQ(count(loaded), 2) << "mode 0 clears first";
    }
    EXPECT_NE(read_bytes(storage_path("save.ini")), "(missing)");
    EXPECT_NE(read_bytes(storage_path("save.zyndict")), "(missing)");

    // Only the file of the given format goes; the binary one of the same name stays. Deleting it
    // again below is still true and logs nothing.
    EXPECT_TRUE(run(kDeleteFile, {10, kText}));
    EXPECT_EQ(read_bytes(storage_path("save.ini")), "(missing)");
    EXPECT_NE(read_bytes(storage_path("save.zyndict")), "(missing)");
    EXPECT_TRUE(run(kDeleteFile, {10, kText}));
    const int64_t other = create();
    set(other, {{"x", "1"}});
    EXPECT_TRUE(run(kLoad, {other, 10, 1, kText}));
    EXPECT_EQ(count(other), 1) << "a missing file changes nothing";
    EXPECT_TRUE(run(kLoad, {other, 10, 0, kText}));
    EXPECT_EQ(count(other), 0) << "mode 0 has cleared before the load";
    EXPECT_TRUE(log_lines().empty());

    struct Case {
        const char* name;
        const char* message;
    };
    // Leading dots are dropped from a name, so "..." leaves nothing and is reported as empty.
    // Slash, backslash and colon are refused wherever they stand in these names.
    for (const Case& c : {Case{"...", "invalid empty file path"}, Case{"sub/file", "invalid character in file path"},
                          Case{"C:file", "invalid character in file path"}, Case{"a\\b", "invalid character in file path"}}) {
        s(11) = c.name;
        // The log is emptied for each case, as three of them expect the same message.
        clear_log();
        // A refused name is reported in the log, but the statement still comes out true.
        EXPECT_TRUE(run(kSave, {saved, 11, kBinary}));
        EXPECT_TRUE(logged(script_error(c.message))) << c.name;
    }
}

TEST_F(DictionaryOperationsTest, TextRoundTripLosesOnlyWhatTheFormCannotHold)
{
    const int64_t dictionary = create();
    set(dictionary, {{"plain", "value = with signs"}, {" padded ", " both "}, {"k=ey", "v"}, {"break", "a\nb"},
                     {"comment", "1 // x ; y # z"}});
    s(10) = "round";
    EXPECT_TRUE(run(kSave, {dictionary, 10, kText}));
    const int64_t loaded = create();
    EXPECT_TRUE(run(kLoad, {loaded, 10, 0, kText}));
    EXPECT_EQ(get(loaded, "plain"), "value = with signs");
    // Blanks around the key and around the value do not survive the text form.
    EXPECT_EQ(get(loaded, "padded"), "both");
    // The line reads "k=ey=v" and is split at its first equals sign, so part of the key moves into
    // the value.
    EXPECT_EQ(get(loaded, "k"), "ey=v");
    // The line break in the value starts a new line, "b", which has no equals sign and is skipped.
    EXPECT_EQ(get(loaded, "break"), "a");
    // The value holds all three comment markers, so it is cut before the earliest, "//", and the
    // blank left over is trimmed.
    EXPECT_EQ(get(loaded, "comment"), "1");
}

TEST_F(DictionaryOperationsTest, PositionsJsonAndUrlForms)
{
    const int64_t dictionary = create();
    pos(4).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    s(1) = "camp";
    EXPECT_TRUE(run(kSetPosition, {dictionary, 1, 4}));
    EXPECT_TRUE(run(kGetPosition, {5, dictionary, 1}));
    EXPECT_TRUE(pos(5).equals(pos(4)));
    s(1) = "absent";
    pos(6).origin = {7.0f, 7.0f, 7.0f, 0.0f};
    EXPECT_TRUE(run(kGetPosition, {5, dictionary, 1, 6}));
    EXPECT_TRUE(pos(5).equals(pos(6)));
    // Without a default operand the result is the identity. Register 5 still held the (7, 7, 7) of
    // the previous read, so this also shows it is written.
    EXPECT_TRUE(run(kGetPosition, {5, dictionary, 1}));
    EXPECT_TRUE(pos(5).equals(kIdentityPosition));

    set(dictionary, {{"count", "5"}});
    s(10) = "state";
    EXPECT_TRUE(run(kSaveJson, {dictionary, 10}));
    // The number is stored as text, so the file has it in quotes.
    EXPECT_NE(read_bytes(storage_path("state.json")).find("\t\"count\" : \"5\""), std::string::npos);
    const int64_t loaded = create();
    EXPECT_TRUE(run(kLoadJson, {loaded, 10, 0}));
    EXPECT_EQ(count(loaded), 2);
    EXPECT_TRUE(run(kDeleteJson, {10}));
    EXPECT_EQ(read_bytes(storage_path("state.json")), "(missing)");

    EXPECT_TRUE(run(kExportUrl, {20, dictionary}));
    const int64_t imported = create();
    EXPECT_TRUE(run(kImportUrl, {imported, 20, 0}));
    EXPECT_EQ(get(imported, "count"), "5");
    s(21) = "%5B1%5D";  // an array, not an object
    // The statement is true although the import is refused, and clearing happens before the text
    // is read.
    EXPECT_TRUE(run(kImportUrl, {imported, 21, 0}));
    EXPECT_EQ(count(imported), 0) << "mode 0 cleared, nothing added";

    const int64_t empty = create();
    EXPECT_TRUE(run(kSaveJson, {empty, 10}));
    set(empty, {{"own", "1"}});
    // The pair "own" was added after the save, so a count of 0 shows that the load cleared it.
    EXPECT_TRUE(run(kLoadJson, {empty, 10, 0}));
    EXPECT_EQ(count(empty), 0) << "an empty dictionary saved as JSON loads back";
}

}  // namespace
