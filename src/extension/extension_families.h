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

inline constexpr Opcode kScriptResultOpcodes[] = {
    kOpSetScriptResults, kOpStoreScriptResultCount, kOpStoreScriptResult,
};
inline constexpr Opcode kDictionaryOpcodes[] = {
    kOpDictionaryCreate, kOpDictionaryFree, kOpDictionaryLoadFile, kOpDictionaryCopy,
    kOpDictionarySaveFile, kOpDictionaryClear, kOpDictionaryIsEmpty, kOpDictionaryHasKey,
    kOpDictionaryStoreCount, kOpDictionaryDeleteFile, kOpDictionaryGetString, kOpDictionaryStoreInt,
    kOpDictionarySetString, kOpDictionarySetInt, kOpDictionaryGetKey, kOpDictionaryGetPosition,
    kOpDictionarySetPosition, kOpDictionaryLoadJson, kOpDictionarySaveJson, kOpDictionaryImportUrlJson,
    kOpDictionaryExportUrlJson, kOpDictionaryRemoveKey, kOpDictionaryDeleteJson,
};
inline constexpr Opcode kStringTestOpcodes[] = {
    kOpTextEquals, kOpTextContains, kOpTextStartsWith, kOpTextEndsWith, kOpTextIsLetters,
    kOpTextIsDigits, kOpTextIsSpace, kOpStoreTextLength, kOpStoreTextFind, kOpStoreTextFindLast,
    kOpStoreTextUnit, kOpStoreTextNumber, kOpStoreTextCompare, kOpTextIsInteger,
};
inline constexpr Opcode kStringEditOpcodes[] = {
    kOpStoreTextSplit, kOpSortStringRegisters, kOpTextToLower, kOpTextToUpper, kOpTextTrim,
    kOpTextReplace, kOpTextMd5, kOpTextSubstring, kOpTextReverse, kOpJoinStringRegisters,
    kOpTextSpacesToUnderscores, kOpTextUnderscoresToSpaces, kOpTextRemoveMarkupBrackets, kOpTextNoEffect,
};
inline constexpr Opcode kEngineTextOpcodes[] = {
    kOpGetProfileName, kOpGetConfigValue, kOpGetJoinPasswordLevel3, kOpGetJoinPasswordLevel2,
    kOpGetOverlayText, kOpGetPlayerAddress, kOpGetGameVariable, kOpGetSkillName,
    kOpFormatFloatRegister, kOpGetItemKindId, kOpGetProfileFaceKeys, kOpGetItemKindMeshName,
    kOpTextUrlUnescape, kOpGetSkillDescription,
};
inline constexpr Opcode kRegexOpcodes[] = {
    kOpRegexMatches, kOpRegexOccurs, kOpRegexCollect, kOpRegexReplace,
};
inline constexpr Opcode kArrayOpcodes[] = {
    kOpArrayCreate, kOpArrayFree, kOpArrayCopy, kOpArraySave, kOpArrayLoad, kOpArrayDeleteFile,
    kOpArraySetElement, kOpArrayFill, kOpArrayGetElement, kOpArrayPush, kOpArrayPop, kOpArrayResize,
    kOpArrayStoreDimensionSize, kOpArrayStoreDimensionCount, kOpArrayStoreKind, kOpArraySort,
    kOpArraySortByScript, kOpArrayElementEqual, kOpArrayElementNotEqual, kOpArrayElementGreater,
    kOpArrayElementGreaterOrEqual, kOpArrayElementLess, kOpArrayElementLessOrEqual,
};

// Every family of the extension set that is built so far.
inline constexpr OpcodeList kExtensionFamilyOpcodes[] = {
    kExtensionConstantOpcodes, kBitOpcodes, kSettingToggleOpcodes,
    kRandomEngineOpcodes, kPositionVectorOpcodes, kFloatRegisterOpcodes,
    kScriptResultOpcodes, kDictionaryOpcodes, kStringTestOpcodes, kStringEditOpcodes,
    kEngineTextOpcodes, kRegexOpcodes, kArrayOpcodes,
};

std::span<const OperationEntry> extension_constant_operations();
std::span<const OperationEntry> bit_operations();
std::span<const OperationEntry> setting_toggle_operations();
std::span<const OperationEntry> random_engine_operations();
std::span<const OperationEntry> position_vector_operations();
std::span<const OperationEntry> float_register_operations();
std::span<const OperationEntry> script_result_operations();
std::span<const OperationEntry> dictionary_operations();
std::span<const OperationEntry> string_test_operations();
std::span<const OperationEntry> string_edit_operations();
std::span<const OperationEntry> engine_text_operations();
std::span<const OperationEntry> regex_operations();
std::span<const OperationEntry> array_operations();

// Every family built so far, in the order of kExtensionFamilyOpcodes.
std::span<const OperationFamily> extension_operation_families();
