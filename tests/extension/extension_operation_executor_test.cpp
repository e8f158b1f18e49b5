#include <gtest/gtest.h>

#include <set>

#include "extension/extension_families.h"
#include "extension/extension_fixture.h"
#include "operations/base_operation_executor.h"

namespace {

class ExtensionExecutorTest : public ExtensionTest {};

TEST_F(ExtensionExecutorTest, Opcode1004IsFalse)
{
    EXPECT_FALSE(run(1004, {}));
    EXPECT_TRUE(run(1004 | kNeg, {}));
    EXPECT_TRUE(log_lines().empty());
}

TEST_F(ExtensionExecutorTest, OpcodesBetweenFamiliesAreUnrecognizedAndTrue)
{
    for (uint32_t opcode : {2810u, 4250u, 29u, 2118u, 5203u, 1u << 27}) {
        clear_log();
        EXPECT_TRUE(run(opcode, {1, 2})) << opcode;
        EXPECT_TRUE(logged("SCRIPT ERROR: Unrecognized opcode " + std::to_string(opcode))) << opcode;
    }
}

TEST_F(ExtensionExecutorTest, FailedChecksReportAndStayTrue)
{
    EXPECT_TRUE(run(4102, {reg(1), 128}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: 128"));
    clear_log();
    EXPECT_TRUE(run(2806, {5, 3}));
    EXPECT_TRUE(logged("SCRIPT ERROR: Illegal lvalue in statement"));
    clear_log();
    EXPECT_TRUE(run(4407, {0, -1})) << "a failed check leaves a test true";
    EXPECT_TRUE(logged("SCRIPT ERROR: Invalid Register ID: -1"));
}

TEST_F(ExtensionExecutorTest, MissingOperandsReadZero)
{
    context().registers[1] = 0x55;
    EXPECT_TRUE(run(2806, {reg(1)}));
    EXPECT_EQ(context().registers[1], 0x55);
    EXPECT_TRUE(run(2807, {reg(1), 6}));
    EXPECT_EQ(context().registers[1], 6);
}

TEST_F(ExtensionExecutorTest, EveryExtensionOpcodeBelongsToOneFamilyOutsideTheBaseSet)
{
    std::set<uint32_t> seen;
    for (const OperationFamily& family : extension_operation_families()) {
        for (const OperationEntry& entry : family.entries) {
            EXPECT_LT(entry.opcode, kExtensionOpcodeEnd) << family.name;
            EXPECT_EQ(base_operation_executor().find_handler(entry.opcode), nullptr)
                << entry.opcode << " is shadowed by a base handler";
            EXPECT_TRUE(seen.insert(entry.opcode).second) << "opcode " << entry.opcode << " twice";
            EXPECT_EQ(extension_operation_executor().find_handler(entry.opcode), entry.handler);
        }
    }
}

}  // namespace
