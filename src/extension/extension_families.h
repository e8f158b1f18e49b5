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

// Every family built so far.
std::span<const OperationFamily> extension_operation_families();
