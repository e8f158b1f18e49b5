/*
 * Runs single statements and checks their result, the log and the registers. Statements with an
 * unknown opcode or a bad operand log an error and still come out true, so those tests look at
 * both. Operands left out count as zero. The last test holds the registered families against the
 * opcode list and the base executor, so that no opcode gets handlers in both.
 */
#include <gtest/gtest.h>

#include "extension/extension_families.h"
#include "extension/extension_fixture.h"
#include "operations/base_operation_executor.h"

namespace zyn::extension {

namespace {

class ExtensionExecutorTest : public ExtensionTest {};

TEST_F(ExtensionExecutorTest, TheConstantIsFalse)
{
    EXPECT_FALSE(run(script::kOpExtensionFalse, {}));
    EXPECT_TRUE(run(script::kOpExtensionFalse | test_support::kNeg, {}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(ExtensionExecutorTest, OpcodesBetweenFamiliesAreUnrecognizedAndTrue)
{
    // The last value is logged as 134217728, so bit 27 counts as part of the opcode, not as a
    // modifier.
    for (uint32_t opcode : {2810u, 4250u, 29u, 2118u, 5203u, 1u << 27}) {
        clear_log();
        EXPECT_TRUE(run(opcode, {1, 2})) << opcode;
        EXPECT_TRUE(logged("SCRIPT ERROR: Unrecognized opcode " + std::to_string(opcode))) << opcode;
    }
}

TEST_F(ExtensionExecutorTest, FailedChecksReportAndStayTrue)
{
    EXPECT_TRUE(run(script::kOpStoreVectorLength, {test_support::reg(1), 128}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
    clear_log();
    // The destination 5 is a plain number and not a register reference, so nothing can be stored
    // there.
    EXPECT_TRUE(run(script::kOpBitExclusiveOr, {5, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Illegal lvalue in statement"));
    clear_log();
    EXPECT_TRUE(run(script::kOpFloatEqual, {0, -1})) << "a failed check leaves a test true";
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: -1"));
}

TEST_F(ExtensionExecutorTest, MissingOperandsReadZero)
{
    context().registers[1] = 0x55;
    EXPECT_TRUE(run(script::kOpBitExclusiveOr, {test_support::reg(1)}));
    EXPECT_EQ(context().registers[1], 0x55);
    // The store form ignores the old 0x55: 6 with a missing 0 gives 6.
    EXPECT_TRUE(run(script::kOpBitStoreExclusiveOr, {test_support::reg(1), 6}));
    EXPECT_EQ(context().registers[1], 6);
}

TEST_F(ExtensionExecutorTest, EveryExtensionOpcodeBelongsToOneFamilyOutsideTheBaseSet)
{
    operations::expect_families_registered(extension_operation_families(), kExtensionFamilyOpcodes,
                                           extension_operation_executor());
    for (const operations::OpcodeList list : kExtensionFamilyOpcodes) {
        for (const script::Opcode opcode : list)
            EXPECT_EQ(operations::base_operation_executor().find_handler(opcode), nullptr)
                << opcode << " has a base handler";
    }
}

}  // namespace

}  // namespace zyn::extension
