#pragma once
// The families of the base operation set, each a constexpr table of
// (opcode, handler) in the file named after what it acts on. The executor
// builds its dispatch table from this list; a family that is not built yet
// has no table here, so its opcodes reach the extension set, which reports
// them as unrecognized.

#include <span>

#include "operations/operation_call.h"

struct OperationFamily {
    const char* name;
    std::span<const OperationEntry> entries;
};

std::span<const OperationEntry> value_comparison_operations();   // 30-33, 250
std::span<const OperationEntry> key_input_operations();          // 65, 70-73, 75, 77, 78
std::span<const OperationEntry> game_setting_operations();       // 53, 55, 58, 60, 90-93, 255, 260-271
std::span<const OperationEntry> position_register_operations();  // 700-793
std::span<const OperationEntry> message_operations();            // 1106
std::span<const OperationEntry> integer_arithmetic_operations(); // 2100-2123, 2130, 2131, 2133
std::span<const OperationEntry> fixed_point_operations();        // 2124-2129, 2140-2143
std::span<const OperationEntry> random_number_operations();      // 2134-2136

// Every family built so far.
std::span<const OperationFamily> base_operation_families();
