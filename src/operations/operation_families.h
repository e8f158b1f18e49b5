#pragma once
// The families of the base operation set. Each family names its opcodes here
// once, in a constexpr list, and keeps its (opcode, handler) table in the
// file named after what it acts on; a static_assert there ties the table to
// the list, and the executor checks every list against its dispatch table at
// compile time. A family that is not built yet has no list, so its opcodes
// reach the extension set, which reports them as unrecognized.

#include <span>

#include "operations/operation_call.h"

struct OperationFamily {
    const char* name;
    std::span<const OperationEntry> entries;
};

// A family's opcodes, by name, in the order of its handler table.
using OpcodeList = std::span<const Opcode>;

inline constexpr Opcode kValueComparisonOpcodes[] = {
    kOpGreaterOrEqual, kOpEqual, kOpGreater, kOpInRange, kOpAlwaysFalse,
};
inline constexpr Opcode kKeyInputOpcodes[] = {
    kOpStoreGameKeyText, kOpKeyIsDown, kOpKeyClicked, kOpGameKeyIsDown,
    kOpGameKeyClicked, kOpStoreMousePosition, kOpAddScriptKey, kOpClearScriptKeys,
};
inline constexpr Opcode kGameSettingOpcodes[] = {
    kOpCheatModeIsOn, kOpStoreUnlimited, kOpSetMaxDeltaTimeStep, kOpSetResultString,
    kOpStoreWeatherValue1, kOpSetWeatherValue1, kOpStoreWeatherValue2, kOpSetWeatherValue2,
    kOpEditModeIsOn, kOpStoreDamageToSelf, kOpSetDamageToSelf, kOpStoreDamageToFriends,
    kOpSetDamageToFriends, kOpStoreBattleAi, kOpSetBattleAi, kOpStoreCampaignAi,
    kOpSetCampaignAi, kOpStoreCombatSpeed, kOpSetCombatSpeed, kOpStoreBattleSize,
    kOpSetBattleSize,
};
inline constexpr Opcode kSoundOpcodes[] = {
    kOpPlaySoundAtPosition, kOpPlaySound, kOpRequestMusicTrack, kOpRequestCueTrack, kOpSetMusicSituation,
    kOpSetMusicCulture, kOpStopAllSounds, kOpStoreLastSoundChannel, kOpStopSoundChannel,
};
inline constexpr Opcode kPositionRegisterOpcodes[] = {
    kOpCopyPosition, kOpSetPositionIdentity, kOpCopyPlayerLastFrame, kOpStoreRelativeHeading,
    kOpSegmentIsClear, kOpStoreDistanceCm, kOpStoreDistance, kOpStoreSquaredDistanceScaled,
    kOpStoreSquaredDistance, kOpIsBehindPosition, kOpStoreSquaredHeightDifference, kOpTransformToGlobal,
    kOpTransformToLocal, kOpCopyRotation, kOpCopyOrigin, kOpMoveX,
    kOpMoveY, kOpMoveZ, kOpRotateX, kOpRotateY,
    kOpRotateZ, kOpStorePositionX, kOpStorePositionY, kOpStorePositionZ,
    kOpSetPositionX, kOpSetPositionY, kOpSetPositionZ, kOpRotateZFixedPoint,
    kOpStoreSideX, kOpStoreForwardY, kOpStoreUpZ, kOpRotateXFixedPoint,
    kOpRotateYFixedPoint, kOpStoreHeading, kOpNormalizeOrigin, kOpStorePitch,
    kOpStoreRoll, kOpSetSideX, kOpSetForwardY, kOpSetUpZ,
    kOpProjectToScreen, kOpStoreMouseRay, kOpSetZToGround, kOpStoreHeightAboveTerrain,
    kOpStoreHeightAboveGround,
};
inline constexpr Opcode kMessageOpcodes[] = {
    kOpDisplayMessage,
};
inline constexpr Opcode kIntegerArithmeticOpcodes[] = {
    kOpShiftLeft, kOpShiftRight, kOpAdd, kOpSubtract, kOpMultiply, kOpDivide,
    kOpRemainder, kOpMinimum, kOpMaximum, kOpClamp, kOpAbsolute, kOpBitwiseOr,
    kOpBitwiseAnd, kOpStoreOr, kOpStoreAnd, kOpStoreRemainder, kOpStoreSum, kOpStoreDifference,
    kOpStoreProduct, kOpStoreQuotient, kOpToFixedPoint, kOpFromFixedPoint, kOpAssign,
};
inline constexpr Opcode kFixedPointOpcodes[] = {
    kOpSetFixedPointMultiplier, kOpFixedPointSquareRoot, kOpFixedPointPower, kOpFixedPointSine,
    kOpFixedPointCosine, kOpFixedPointTangent, kOpFixedPointArcSine, kOpFixedPointArcCosine,
    kOpFixedPointArcTangent, kOpFixedPointArcTangent2,
};
inline constexpr Opcode kRandomNumberOpcodes[] = {
    kOpShuffleRegisters, kOpStoreRandom, kOpStoreRandomInRange,
};

// Every family of the base set that is built so far.
inline constexpr OpcodeList kBaseFamilyOpcodes[] = {
    kValueComparisonOpcodes, kKeyInputOpcodes, kGameSettingOpcodes, kSoundOpcodes, kPositionRegisterOpcodes,
    kMessageOpcodes, kIntegerArithmeticOpcodes, kFixedPointOpcodes, kRandomNumberOpcodes,
};

std::span<const OperationEntry> value_comparison_operations();
std::span<const OperationEntry> key_input_operations();
std::span<const OperationEntry> game_setting_operations();
std::span<const OperationEntry> sound_operations();
std::span<const OperationEntry> position_register_operations();
std::span<const OperationEntry> message_operations();
std::span<const OperationEntry> integer_arithmetic_operations();
std::span<const OperationEntry> fixed_point_operations();
std::span<const OperationEntry> random_number_operations();

// The operations of the families above that have a value form.
std::span<const ValueOperationEntry> value_comparison_value_operations();
std::span<const ValueOperationEntry> integer_arithmetic_value_operations();

// Every family built so far, in the order of kBaseFamilyOpcodes.
std::span<const OperationFamily> base_operation_families();

// Compile-time checks of the tables against the lists.

// The handler table names exactly the listed opcodes, in order. Handlers are
// checked for null at run time (the registration tests): under the sanitizers
// gcc cannot compare a template instance's address in a constant expression.
template <size_t N>
consteval bool entries_match(const OperationEntry (&entries)[N], OpcodeList opcodes)
{
    if (N != opcodes.size())
        return false;
    for (size_t i = 0; i < N; ++i) {
        if (entries[i].opcode != opcodes[i])
            return false;
    }
    return true;
}

// Every value form belongs to an opcode of the family's handler table. (That
// each has a function, and that it computes what the handler computes, is
// tested at run time, for the same sanitizer reason as above.)
template <size_t V, size_t N>
consteval bool value_entries_match(const ValueOperationEntry (&values)[V], const OperationEntry (&entries)[N])
{
    for (const ValueOperationEntry& value : values) {
        bool found = false;
        for (const OperationEntry& entry : entries)
            found = found || entry.opcode == value.opcode;
        if (!found || value.form == ValueForm::kNone)
            return false;
    }
    return true;
}

// Every listed opcode lies in [first, last].
consteval bool opcodes_within(std::span<const OpcodeList> lists, uint32_t first, uint32_t last)
{
    for (const OpcodeList list : lists) {
        for (const Opcode opcode : list) {
            if (opcode < first || opcode > last)
                return false;
        }
    }
    return true;
}

// Whether the lists name the opcode.
consteval bool lists_name(std::span<const OpcodeList> lists, uint32_t opcode)
{
    for (const OpcodeList list : lists) {
        for (const Opcode named : list) {
            if (named == opcode)
                return true;
        }
    }
    return false;
}

// No opcode is named twice, within a list or across lists: one opcode, one handler.
consteval bool opcodes_distinct(std::span<const OpcodeList> lists)
{
    for (size_t a = 0; a < lists.size(); ++a) {
        for (size_t i = 0; i < lists[a].size(); ++i) {
            for (size_t b = a; b < lists.size(); ++b) {
                for (size_t j = a == b ? i + 1 : 0; j < lists[b].size(); ++j) {
                    if (lists[a][i] == lists[b][j])
                        return false;
                }
            }
        }
    }
    return true;
}
