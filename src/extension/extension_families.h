#pragma once
// The families of the extension operation set, each a constexpr table of
// (opcode, handler) in the file named after what it acts on. A family that is
// not built yet has no table here: its opcodes are unrecognized.

#include <span>

#include "operations/operation_families.h"

std::span<const OperationEntry> extension_constant_operations();  // 1004
std::span<const OperationEntry> bit_operations();                 // 2800-2809
std::span<const OperationEntry> setting_toggle_operations();      // 4300-4305
std::span<const OperationEntry> random_engine_operations();       // 3020, 3021
std::span<const OperationEntry> position_vector_operations();     // 4100-4104
std::span<const OperationEntry> float_register_operations();      // 4400-4438
std::span<const OperationEntry> script_result_operations();       // 3015-3017
std::span<const OperationEntry> dictionary_operations();          // 3200-3222
std::span<const OperationEntry> string_test_operations();         // 4200-4212, 4236
std::span<const OperationEntry> string_edit_operations();         // 4213-4224, 4234, 4238
std::span<const OperationEntry> engine_text_operations();         // 4225-4233, 4235, 4237, 4239, 4244, 4245
std::span<const OperationEntry> regex_operations();               // 4240-4243
std::span<const OperationEntry> array_operations();               // 5000-5022

// Every family built so far.
std::span<const OperationFamily> extension_operation_families();
