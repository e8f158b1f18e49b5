#pragma once
// The families of the extension operation set, each naming its opcodes here
// once and keeping its (opcode, handler) table in the file named after what
// it acts on, tied together by static_asserts as in the base set
// (operations/operation_families.h). A family that is not built yet has no
// list: its opcodes are unrecognized.

#include <span>

#include "operations/operation_families.h"

inline constexpr Opcode kExtensionConstantOpcodes[] = {
    kOpExtensionFalse,
};
inline constexpr Opcode kBitOpcodes[] = {
    kOpBitShiftRight, kOpBitStoreShiftRight, kOpBitShiftRightLogical, kOpBitStoreShiftRightLogical,
    kOpBitShiftLeft, kOpBitStoreShiftLeft, kOpBitExclusiveOr, kOpBitStoreExclusiveOr,
    kOpBitComplement, kOpBitStoreComplement,
};
inline constexpr Opcode kSettingToggleOpcodes[] = {
    kOpStoreShowCasualties, kOpSetShowCasualties, kOpStoreCheatMode,
    kOpSetCheatMode, kOpStoreRagdollHeadshots, kOpSetRagdollHeadshots,
};
inline constexpr Opcode kRandomEngineOpcodes[] = {
    kOpSeedRandomEngine, kOpStoreUniformRandom,
};
inline constexpr Opcode kPositionVectorOpcodes[] = {
    kOpAimPosition, kOpAlignToGround, kOpStoreVectorLength, kOpStoreDotProduct, kOpCrossProduct,
};
inline constexpr Opcode kFloatRegisterOpcodes[] = {
    kOpFloatSetFromFixedPoint, kOpFloatSetFromText, kOpFloatSetFromX, kOpFloatSetFromY,
    kOpFloatSetFromZ, kOpFloatStoreFixedPoint, kOpFloatCopy, kOpFloatEqual,
    kOpFloatGreater, kOpFloatLess, kOpFloatGreaterOrEqual, kOpFloatLessOrEqual,
    kOpFloatSubtract, kOpFloatMultiply, kOpFloatDivide, kOpFloatMaximum,
    kOpFloatMinimum, kOpFloatClamp, kOpFloatSquareRoot, kOpFloatAbsolute,
    kOpFloatCeiling, kOpFloatFloor, kOpFloatExponential, kOpFloatPower,
    kOpFloatLog10, kOpFloatLogarithm, kOpFloatRemainder, kOpFloatSine,
    kOpFloatCosine, kOpFloatTangent, kOpFloatHyperbolicSine, kOpFloatHyperbolicCosine,
    kOpFloatHyperbolicTangent, kOpFloatArcSine, kOpFloatArcCosine, kOpFloatArcTangent,
    kOpFloatArcTangent2, kOpFloatEvaluateExpression, kOpFloatAdd,
};

// Every family of the extension set that is built so far.
inline constexpr OpcodeList kExtensionFamilyOpcodes[] = {
    kExtensionConstantOpcodes, kBitOpcodes, kSettingToggleOpcodes,
    kRandomEngineOpcodes, kPositionVectorOpcodes, kFloatRegisterOpcodes,
};

std::span<const OperationEntry> extension_constant_operations();
std::span<const OperationEntry> bit_operations();
std::span<const OperationEntry> setting_toggle_operations();
std::span<const OperationEntry> random_engine_operations();
std::span<const OperationEntry> position_vector_operations();
std::span<const OperationEntry> float_register_operations();

// Every family built so far, in the order of kExtensionFamilyOpcodes.
std::span<const OperationFamily> extension_operation_families();
