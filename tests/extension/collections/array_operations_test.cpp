// The array operations (5000-5022) as scripts run them: handles, messages,
// shapes, elements, sorting, comparisons and the array files.

#include <gtest/gtest.h>

#include "core/context/game_context.h"
#include "extension/collections/multi_array.h"
#include "extension/storage_fixture.h"

namespace zyn::extension {

namespace {

// Builds arrays and reads them back through the script operations themselves, so the helpers go
// through the same handles and registers as a script. They use registers 0, 1 and 2 as scratch,
// and a test must not keep values there across a helper call.
class ArrayOperationsTest : public StorageTest {
protected:
    // A new array of the kind and sizes; its handle.
    int64_t create(int32_t kind, std::initializer_list<int64_t> sizes)
    {
        std::vector<int64_t> operands = {test_support::reg(0), kind};
        operands.insert(operands.end(), sizes.begin(), sizes.end());
        // The preset tells a destination that was not written (-99) from the 0 that a refused
        // creation stores.
        r(0) = -99;
        EXPECT_TRUE(run_list(script::kOpArrayCreate, operands));
        return r(0);
    }
    // The int elements of a one-dimensional array, in order.
    std::vector<int64_t> ints(int64_t handle)
    {
        std::vector<int64_t> values;
        run(script::kOpArrayStoreDimensionSize, {test_support::reg(1), handle, 0});
        // Register 1 holds the size for the whole loop, so the elements must go to another
        // register. Reading them into register 1 would change the loop's end.
        for (int64_t i = 0; i < r(1); ++i) {
            run(script::kOpArrayGetElement, {test_support::reg(2), handle, i});
            values.push_back(r(2));
        }
        return values;
    }
    int64_t fill_ints(std::initializer_list<int32_t> values)
    {
        // The array starts with size 0 and grows by one with each push, so its final size is the
        // number of values given.
        const int64_t handle = create(kIntElements, {0});
        for (const int32_t value : values)
            run(script::kOpArrayPush, {handle, value});
        return handle;
    }
};

TEST_F(ArrayOperationsTest, CreateRegistersHandlesAndRefusesBadShapes)
{
    const int64_t first = create(kIntElements, {4});
    const int64_t second = create(kStringElements, {2, 3});
    EXPECT_NE(first, second);
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionCount, -1, {second}), 2);
    EXPECT_EQ(compute(script::kOpArrayStoreKind, -1, {second}), kStringElements);
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {second, 1}), 3);
    // Dimensions are numbered from 0, so a 2 by 3 array has dimensions 0 and 1. Both -1 and 2 give
    // -1, and the log check below shows that this is not reported as an error.
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {second, -1}), -1);
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {second, 2}), -1);
    EXPECT_TRUE(log_lines().empty());

    struct Case {
        std::initializer_list<int64_t> sizes;
        int32_t kind;
        const char* message;  // null: none
    };
    // No sizes, fifteen sizes, an unknown kind and 100000 times 100000, or 10000000000, elements
    // are refused with a message. A later size of 0 and a negative size are refused silently. The
    // handle is 0 in all of them.
    const Case cases[] = {
        {{}, kIntElements, "invalid array dimensions: "},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
         kIntElements,
         "invalid array dimensions: [1][1][1][1][1][1][1][1][1][1][1][1][1][1][1]"},
        {{2}, 3, "invalid array type ID [3]"},
        {{2, 0}, kIntElements, nullptr},
        {{-1}, kIntElements, nullptr},
        {{100000, 100000}, kIntElements, "array too large: [100000][100000]"},
    };
    for (const Case& c : cases) {
        clear_log();
        EXPECT_EQ(create(c.kind, c.sizes), 0);
        if (c.message != nullptr) {
            EXPECT_TRUE(logged(script_error(c.message))) << c.message;
        } else {
            EXPECT_TRUE(log_lines().empty());
        }
    }
}

TEST_F(ArrayOperationsTest, AFreedOrForeignHandleIsNotAnArray)
{
    const int64_t array = create(kIntElements, {4});
    EXPECT_TRUE(run(script::kOpArrayFree, {array}));
    clear_log();
    // The statement itself still succeeds, since an operation that only acts reports a bad handle
    // through the log. The comparison further down has to answer something, and it answers false.
    EXPECT_TRUE(run(script::kOpArraySetElement, {array, 1, 0}));
    EXPECT_TRUE(logged(script_error("operand [" + std::to_string(array) + "] is not a valid array")));

    r(0) = -1;
    // A dictionary's handle is in use, so this shows that the operand is checked for being an
    // array and not just for being a known handle.
    run(script::kOpDictionaryCreate, {test_support::reg(0)});  // a dictionary
    const int64_t dictionary = r(0);
    clear_log();
    EXPECT_FALSE(run(script::kOpArrayElementEqual, {dictionary, 0, 0}));
    EXPECT_TRUE(logged(script_error("operand [" + std::to_string(dictionary) + "] is not a valid array")));
    clear_log();
    EXPECT_TRUE(run(script::kOpArrayFree, {-1}));
    EXPECT_TRUE(logged(script_error("operand [-1] is not a valid array")));
}

TEST_F(ArrayOperationsTest, ElementsOfEachKind)
{
    const int64_t ints_array = create(kIntElements, {2, 3});
    // The operands are array, value, then one index per dimension. In a 2 by 3 array the path 1, 2
    // is the last element.
    EXPECT_TRUE(run(script::kOpArraySetElement, {ints_array, -7, 1, 2}));
    EXPECT_EQ(compute(script::kOpArrayGetElement, 0, {ints_array, 1, 2}), -7);
    clear_log();
    // The first index may be 0 or 1 here, so 2 is one past the end, and the message repeats the
    // whole path.
    EXPECT_TRUE(run(script::kOpArraySetElement, {ints_array, 1, 2, 0}));
    EXPECT_TRUE(logged(script_error("failed to set index: [2][0]")));
    clear_log();
    // Register 5 is set for the {reg5} token in the string test below. The 11 passed to compute in
    // the next call is separate: it is the destination's starting value.
    r(5) = 11;
    EXPECT_EQ(compute(script::kOpArrayGetElement, 11, {ints_array, 0}), 11) << "a short path stores nothing";
    EXPECT_TRUE(logged(script_error("failed to get index: [0]")));

    const int64_t strings = create(kStringElements, {2});
    s(3) = "{reg5} swords";
    // For strings the value operand is the number of a string register, so 3 means the text in s3
    // and not the number 3.
    EXPECT_TRUE(run(script::kOpArrayFill, {strings, 3}));
    // The destination is a string register number too, which is why run is used here and not
    // compute.
    EXPECT_TRUE(run(script::kOpArrayGetElement, {7, strings, 1}));
    EXPECT_EQ(s(7), "11 swords") << "values are token-expanded";
    clear_log();
    EXPECT_TRUE(run(script::kOpArrayGetElement, {128, strings, 1}));
    EXPECT_TRUE(logged(script_error("Invalid Register ID: 128")));

    const int64_t positions = create(kPositionElements, {2});
    pos(4).origin = {1.0f, 2.0f, 3.0f, 0.0f};
    EXPECT_TRUE(run(script::kOpArraySetElement, {positions, 4, 1}));
    EXPECT_TRUE(run(script::kOpArrayGetElement, {9, positions, 1}));
    EXPECT_TRUE(pos(9).equals(pos(4)));
    // Element 0 was not set, so it shows that a new position array starts out with identity
    // positions.
    EXPECT_TRUE(run(script::kOpArrayGetElement, {9, positions, 0}));
    EXPECT_TRUE(pos(9).equals(core::kIdentityPosition));
}

TEST_F(ArrayOperationsTest, PushPopAndResizeReportTheirFailures)
{
    // A first size of 0 with a second of 3 is an empty list of rows, each three ints wide. Pushing
    // a one-dimensional array of three appends one row.
    const int64_t rows = create(kIntElements, {0, 3});
    const int64_t row = create(kIntElements, {3});
    const int64_t long_row = create(kIntElements, {4});
    const int64_t string_row = create(kStringElements, {3});
    EXPECT_TRUE(run(script::kOpArrayFill, {row, 5}));
    EXPECT_TRUE(run(script::kOpArrayPush, {rows, row}));
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {rows, 0}), 1);
    EXPECT_EQ(compute(script::kOpArrayGetElement, 0, {rows, 0, 2}), 5);

    clear_log();
    EXPECT_TRUE(run(script::kOpArrayPush, {rows, long_row}));
    EXPECT_TRUE(logged(script_error("failed to push array [" + std::to_string(long_row) + "] on array [" +
                                    std::to_string(rows) + "]")));
    clear_log();
    EXPECT_TRUE(run(script::kOpArrayPush, {rows, string_row}));
    EXPECT_TRUE(logged(script_error("incompatible types")));
    // Neither refused push may leave a partial row behind, so the row count is still 1.
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionSize, -1, {rows, 0}), 1);

    // Popping from a two-dimensional array creates a new array from the last row and stores its
    // handle, whereas popping from a one-dimensional one stores the element.
    EXPECT_TRUE(run(script::kOpArrayPop, {test_support::reg(3), rows}));
    const int64_t popped = r(3);
    EXPECT_EQ(ints(popped), (std::vector<int64_t>{5, 5, 5}));
    clear_log();
    EXPECT_TRUE(run(script::kOpArrayPop, {test_support::reg(3), rows}));
    // A failed row pop overwrites the handle with 0, so a script cannot go on using the old one by
    // mistake. A failed int pop, tested next, leaves its destination alone.
    EXPECT_EQ(r(3), 0);
    EXPECT_TRUE(logged(script_error("failed to pop array from multidimensional array [" + std::to_string(rows) + "]")));

    const int64_t empty = create(kIntElements, {0});
    clear_log();
    EXPECT_EQ(compute(script::kOpArrayPop, 77, {empty}), 77) << "the destination stays";
    EXPECT_TRUE(logged(script_error("failed to pop int from array [" + std::to_string(empty) + "]")));

    const int64_t strings = create(kStringElements, {0});
    s(2) = "last";
    EXPECT_TRUE(run(script::kOpArrayPush, {strings, 2}));
    EXPECT_TRUE(run(script::kOpArrayPop, {6, strings}));
    EXPECT_EQ(s(6), "last");
    clear_log();
    EXPECT_TRUE(run(script::kOpArrayPop, {6, strings}));
    EXPECT_TRUE(logged(script_error("failed to pop string from array [" + std::to_string(strings) + "]")));

    clear_log();
    // The operands are array, dimension and new size. A one-dimensional array has dimension 0
    // only, so asking for dimension 1 fails.
    EXPECT_TRUE(run(script::kOpArrayResize, {row, 1, 2}));
    EXPECT_TRUE(logged(script_error("failed to resize array [" + std::to_string(row) + "]")));
    EXPECT_TRUE(run(script::kOpArrayResize, {row, 0, 5}));
    // Growing from three to five keeps the old elements and fills the new ones with 0.
    EXPECT_EQ(ints(row), (std::vector<int64_t>{5, 5, 5, 0, 0}));
}

TEST_F(ArrayOperationsTest, CopyIsDeep)
{
    const int64_t original = fill_ints({1, 2, 3});
    const int64_t copy = compute(script::kOpArrayCopy, -1, {original});
    EXPECT_NE(copy, original);
    // The original is changed after the copy was made, so shared elements would show up as a 9 at
    // the front of the copy.
    EXPECT_TRUE(run(script::kOpArraySetElement, {original, 9, 0}));
    EXPECT_EQ(ints(copy), (std::vector<int64_t>{1, 2, 3}));
    clear_log();
    // The result goes from the -1 start to 0, so a failed copy stores a handle that stands for no
    // array.
    EXPECT_EQ(compute(script::kOpArrayCopy, -1, {-5}), 0);
    EXPECT_TRUE(logged(script_error("operand [-5] is not a valid array")));
}

TEST_F(ArrayOperationsTest, BuiltInSortsAreStable)
{
    const int64_t values = fill_ints({3, 1, 2, 1});
    // For ints mode 0 sorts upwards and mode 1 downwards. Mode 2 is refused and must leave the
    // order of the previous sort in place.
    EXPECT_TRUE(run(script::kOpArraySort, {values, 0}));
    EXPECT_EQ(ints(values), (std::vector<int64_t>{1, 1, 2, 3}));
    EXPECT_TRUE(run(script::kOpArraySort, {values, 1}));
    EXPECT_EQ(ints(values), (std::vector<int64_t>{3, 2, 1, 1}));
    clear_log();
    EXPECT_TRUE(run(script::kOpArraySort, {values, 2}));
    EXPECT_TRUE(logged(script_error("invalid sort mode")));
    EXPECT_EQ(ints(values), (std::vector<int64_t>{3, 2, 1, 1}));

    // Rows of (id, key) sorted by their second column keep equal keys in order.
    const int64_t rows = create(kIntElements, {3, 2});
    const int32_t table[3][2] = {{10, 2}, {11, 1}, {12, 2}};
    for (int32_t i = 0; i < 3; ++i)
        for (int32_t j = 0; j < 2; ++j)
            run(script::kOpArraySetElement, {rows, table[i][j], i, j});
    // The operands after the mode are the path inside a row to the key, here column 1. The keys
    // are 2, 1, 2, so id 11 moves to the front, and ids 10 and 12, with equal keys, keep their
    // order.
    EXPECT_TRUE(run(script::kOpArraySort, {rows, 0, 1}));
    std::vector<int64_t> ids;
    for (int32_t i = 0; i < 3; ++i)
        ids.push_back(compute(script::kOpArrayGetElement, 0, {rows, i, 0}));
    EXPECT_EQ(ids, (std::vector<int64_t>{11, 10, 12}));

    const int64_t single = fill_ints({4});
    // The paths are wrong in turn by giving no column, by naming column 2 of two, and by having
    // one index too many. The last case is an array of one element, which is reported with the
    // same message.
    for (const std::vector<int64_t>& operands :
         std::vector<std::vector<int64_t>>{{rows, 0}, {rows, 0, 2}, {rows, 0, 1, 0}, {single, 0}}) {
        clear_log();
        EXPECT_TRUE(run_list(script::kOpArraySort, operands));
        EXPECT_TRUE(logged(script_error("failed to sort array"))) << ::testing::PrintToString(operands);
    }

    const int64_t strings = create(kStringElements, {0});
    for (const char* text : {"b", "A", "a"}) {
        // One register carries all three texts in turn, so each push must take its own copy.
        s(1) = text;
        run(script::kOpArrayPush, {strings, 1});
    }
    // Strings accept modes 2 and 3, although mode 2 was refused for ints. Here 2 sorts upwards and
    // 3 downwards.
    EXPECT_TRUE(run(script::kOpArraySort, {strings, 2}));
    std::vector<std::string> sorted;
    for (int32_t i = 0; i < 3; ++i) {
        run(script::kOpArrayGetElement, {1, strings, i});
        sorted.emplace_back(s(1).c_str());
    }
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_TRUE(run(script::kOpArraySort, {strings, 3}));
    run(script::kOpArrayGetElement, {1, strings, 0});
    EXPECT_EQ(s(1), "b");

    const int64_t positions = create(kPositionElements, {3});
    clear_log();
    // Positions have no order to sort by, so even mode 0, which is valid for the other kinds, is
    // refused.
    EXPECT_TRUE(run(script::kOpArraySort, {positions, 0}));
    EXPECT_TRUE(logged(script_error("not supported for this type of array")));
}

// Statement lines of a scripts.txt block.
std::string statement_line(uint32_t opcode, std::initializer_list<int64_t> operands)
{
    // The line is opcode, operand count, then the operands: opcode 7 with operands 1 and 2 becomes
    // "7 2 1 2". The count must match what follows, or the reader would take the next numbers
    // wrongly.
    std::string line = std::to_string(opcode) + " " + std::to_string(operands.size());
    for (const int64_t operand : operands)
        line += " " + std::to_string(operand);
    return line + "\n";
}

TEST_F(ArrayOperationsTest, ScriptComparatorsSortByTheirAnswer)
{
    // Script 0: "x may precede y" when reg0 >= reg1, answered through one
    // script result; script 1 answers nothing; script 2 frees the array in
    // register 10 while it is being sorted.
    const std::string descending = "3\n" + statement_line(script::kOpSetScriptResults, {0}) +
                                   statement_line(script::kOpGreaterOrEqual,
                                                  {test_support::reg(0), test_support::reg(1)}) +
                                   statement_line(script::kOpSetScriptResults, {1});
    const std::string silent = "0\n";
    const std::string freeing = "2\n" + statement_line(script::kOpArrayFree, {test_support::reg(10)}) +
                                statement_line(script::kOpSetScriptResults, {1});
    // The place in the list is the script's number, and the sorts below name their comparator by
    // it.
    load_scripts({descending, silent, freeing});

    // The comparator answers true when its first value is the greater or equal one, so greater
    // values go first and the result runs from 5 down to 1.
    const int64_t values = fill_ints({2, 5, 1, 4});
    EXPECT_TRUE(run(script::kOpArraySortByScript, {values, 0}));
    EXPECT_EQ(ints(values), (std::vector<int64_t>{5, 4, 2, 1}));

    // A comparator that sets no result answers false every time, whatever
    // the previous script left (here a true): two entries swap; with more,
    // the passes never settle and the sort gives up after n rounds.
    context().script_result_count = 1;
    // Leaves a true result behind on purpose. If the sort did not reset it, the silent script
    // would seem to answer true and the pair would stay as it is.
    context().script_results[0] = 1;
    const int64_t pair = fill_ints({1, 2});
    EXPECT_TRUE(run(script::kOpArraySortByScript, {pair, 1}));
    EXPECT_EQ(ints(pair), (std::vector<int64_t>{2, 1}));
    const int64_t others = fill_ints({1, 2, 3});
    clear_log();
    EXPECT_TRUE(run(script::kOpArraySortByScript, {others, 1}));
    EXPECT_TRUE(logged(script_error("failed to sort array")));
    // The passes have been swapping entries, yet a sort that gives up must leave the array in the
    // order it had before.
    EXPECT_EQ(ints(others), (std::vector<int64_t>{1, 2, 3}));

    clear_log();
    // The freeing script finds its array through register 10, so the handle has to be there before
    // the sort starts. The free is refused while the sort is running, and the four elements
    // remain.
    r(10) = values;
    EXPECT_TRUE(run(script::kOpArraySortByScript, {values, 2}));
    EXPECT_TRUE(logged(script_error("array [" + std::to_string(values) + "] is being sorted")));
    EXPECT_EQ(ints(values).size(), 4u) << "the array outlived its comparator";

    clear_log();
    // Scripts 0 to 2 are loaded, so 3 is the first number without a script.
    EXPECT_TRUE(run(script::kOpArraySortByScript, {values, 3}));
    EXPECT_TRUE(logged(script_error("invalid script no")));
}

TEST_F(ArrayOperationsTest, ElementComparisons)
{
    const int64_t values = fill_ints({5});
    struct Case {
        uint32_t opcode;
        bool with_seven;  // 5 against 7
        bool with_five;   // 5 against 5
    };
    // The element is the left side and the operand the right one. The element 5 against 7 is
    // therefore less and not greater, and against 5 it passes the tests that allow equality.
    const Case cases[] = {
        {script::kOpArrayElementEqual, false, true},    {script::kOpArrayElementNotEqual, true, false},
        {script::kOpArrayElementGreater, false, false}, {script::kOpArrayElementGreaterOrEqual, false, true},
        {script::kOpArrayElementLess, true, false},     {script::kOpArrayElementLessOrEqual, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.opcode, {values, 7, 0}), c.with_seven) << c.opcode;
        EXPECT_EQ(run(c.opcode, {values, 5, 0}), c.with_five) << c.opcode;
    }
    clear_log();
    // The single element has index 0, so index 1 cannot be read. The comparison answers false and
    // the reason is in the log.
    EXPECT_FALSE(run(script::kOpArrayElementEqual, {values, 5, 1}));
    EXPECT_TRUE(logged(script_error("failed to get index: [1]")));

    const int64_t strings = create(kStringElements, {1});
    s(1) = "11 swords";
    run(script::kOpArraySetElement, {strings, 1, 0});
    r(5) = 11;
    s(2) = "{reg5} swords";
    // The stored text is plain while the operand holds a token, so they can be equal only if the
    // operand is expanded before comparing.
    EXPECT_TRUE(run(script::kOpArrayElementEqual, {strings, 2, 0}));
    s(2) = "11 swords and more";
    EXPECT_TRUE(run(script::kOpArrayElementLess, {strings, 2, 0})) << "a prefix sorts first";

    const int64_t positions = create(kPositionElements, {1});
    pos(3) = core::kIdentityPosition;
    pos(3).f = {0.0f, 4.0f, 0.0f, 0.0f};  // the same frame, scaled
    EXPECT_TRUE(run(script::kOpArrayElementEqual, {positions, 3, 0}));
    // Not-equal has to ignore the scale just as equal does, or both would answer true for the same
    // pair.
    EXPECT_FALSE(run(script::kOpArrayElementNotEqual, {positions, 3, 0}));
    clear_log();
    // Positions can be tested for equality but have no order, so an ordering test answers false
    // and reports it.
    EXPECT_FALSE(run(script::kOpArrayElementGreater, {positions, 3, 0}));
    EXPECT_TRUE(logged(script_error("invalid operation for pos array")));
    clear_log();
    EXPECT_FALSE(run(script::kOpArrayElementEqual, {positions, 128, 0}));
    EXPECT_TRUE(logged(script_error("Invalid Register ID: 128")));
}

TEST_F(ArrayOperationsTest, SavedArraysLoadBackEqual)
{
    s(20) = "  ..hoard  ";  // cleaned to "hoard"
    const int64_t ints_array = create(kIntElements, {2, 2});
    run(script::kOpArraySetElement, {ints_array, -3, 1, 0});
    EXPECT_TRUE(run(script::kOpArraySave, {ints_array, 20}));
    // The name on disk is the cleaned text plus the extension. Saving, loading and deleting all
    // take the raw text of the same register, so they must clean it in the same way to meet at one
    // file.
    EXPECT_NE(read_bytes(storage_path("hoard.zynarray")), "(missing)");
    // Loading makes a new array with a handle of its own and does not replace the one that was
    // saved.
    const int64_t loaded = compute(script::kOpArrayLoad, -1, {20});
    EXPECT_NE(loaded, ints_array);
    EXPECT_EQ(compute(script::kOpArrayStoreDimensionCount, -1, {loaded}), 2);
    EXPECT_EQ(compute(script::kOpArrayGetElement, 0, {loaded, 1, 0}), -3);
    EXPECT_TRUE(log_lines().empty());

    const int64_t strings = create(kStringElements, {2});
    s(1) = "kept";
    run(script::kOpArraySetElement, {strings, 1, 1});
    s(21) = "words";
    EXPECT_TRUE(run(script::kOpArraySave, {strings, 21}));
    const int64_t loaded_strings = compute(script::kOpArrayLoad, -1, {21});
    run(script::kOpArrayGetElement, {5, loaded_strings, 0});
    // Element 0 was not set before saving, so the empty string has to survive as an element of its
    // own and not shift "kept" to the front.
    EXPECT_EQ(s(5), "");
    run(script::kOpArrayGetElement, {5, loaded_strings, 1});
    EXPECT_EQ(s(5), "kept");

    EXPECT_TRUE(run(script::kOpArrayDeleteFile, {20}));
    EXPECT_EQ(read_bytes(storage_path("hoard.zynarray")), "(missing)");
    EXPECT_TRUE(run(script::kOpArrayDeleteFile, {20})) << "a missing file is no error";
    clear_log();
    // With the file gone the destination gets 0, the same answer as for the other failed loads
    // below, and the message is what tells them apart.
    EXPECT_EQ(compute(script::kOpArrayLoad, -1, {20}), 0);
    EXPECT_TRUE(logged(script_error("could not open as array file: " + storage_path("hoard.zynarray"))));

    // The file holds version 2 and kind 0 but no dimensions. The version message is expected even
    // so, which means the version is judged before the rest of the file.
    write_bytes(storage_path("newer.zynarray"), std::string("ANYZ\x02\0\0\0\0\0\0\0", 12));
    s(22) = "newer";
    clear_log();
    EXPECT_EQ(compute(script::kOpArrayLoad, -1, {22}), 0);
    EXPECT_TRUE(logged(script_error("array file version is newer than the current version")));

    // The version is the current one here, but 7 is not among the element kinds, so the failure is
    // reported as one of creating the array.
    write_bytes(storage_path("odd.zynarray"), std::string("ANYZ\x01\0\0\0\x07\0\0\0", 12));
    s(23) = "odd";
    clear_log();
    EXPECT_EQ(compute(script::kOpArrayLoad, -1, {23}), 0);
    EXPECT_TRUE(logged(script_error("failed to create array from file")));
}

TEST_F(ArrayOperationsTest, FileNamesThatLeaveTheStorageFolderAreRefused)
{
    const int64_t array = create(kIntElements, {1});
    struct Case {
        const char* name;
        const char* message;
    };
    // The first three names contain a separator or a colon and are refused for that character. The
    // last two consist of dots and spaces, which cleaning removes, so nothing is left to name a
    // file.
    const Case cases[] = {
        {"..\\..\\escape", "invalid character in file path"},
        {"C:evil", "invalid character in file path"},
        {"a/b", "invalid character in file path"},
        {"...", "invalid empty file path"},
        {" ..  ", "invalid empty file path"},
    };
    for (const Case& c : cases) {
        s(30) = c.name;
        clear_log();
        EXPECT_TRUE(run(script::kOpArraySave, {array, 30}));
        EXPECT_TRUE(logged(script_error(c.message))) << c.name;
        clear_log();
        // A bad name leaves the destination at its starting -1, unlike a load that gets as far as
        // the file and fails, which stores 0.
        EXPECT_EQ(compute(script::kOpArrayLoad, -1, {30}), -1) << c.name;
        EXPECT_TRUE(logged(script_error(c.message))) << c.name;
    }
    clear_log();
    s(30) = "fine";
    EXPECT_TRUE(run(script::kOpArraySave, {-1, 30}));
    EXPECT_TRUE(logged(script_error("operand [-1] is not a valid array")));
    // The name is good but the handle is not, and no file may appear, not even an empty one.
    EXPECT_EQ(read_bytes(storage_path("fine.zynarray")), "(missing)");
}

}  // namespace

}  // namespace zyn::extension
