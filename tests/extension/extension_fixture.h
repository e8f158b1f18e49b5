#pragma once
// Statements of the extension set run through both executors, as in the
// game: the base executor evaluates and hands over every opcode it lacks.

#include "extension/extension_operation_executor.h"
#include "extension/math/random_engine.h"
#include "operations/operation_fixture.h"

namespace zyn::extension {

class ExtensionTest : public operations::OperationTest {
protected:
    void SetUp() override
    {
        operations::OperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        random_engine().seed(std::mt19937::default_seed);
    }

    float& fp(int32_t index) { return context().float_registers[index]; }
};

}  // namespace zyn::extension
