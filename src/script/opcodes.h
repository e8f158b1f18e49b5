#pragma once
// The opcodes by name: the block-structure statements the interpreter runs
// itself (below kFirstOperationOpcode), the operations of the base set
// (30..2767) and those of the extension set (1004, 2800..5202) that the
// engine handles. An opcode is the low 28 bits of a statement's opcode word
// (statement.h). Each family of operations lists its opcodes once more, in
// its own header (operations/operation_families.h,
// extension/extension_families.h), where static_asserts tie that list, the
// family's handler table and the executors' dispatch tables together.

#include <cstdint>

enum Opcode : uint32_t {
    // Block structure, run by the interpreter.
    kOpCallScript = 1,            // script id, parameters...
    kOpTryEnd = 3,                // also closes loops
    kOpTryBegin = 4,
    kOpElseTry = 5,
    kOpLoopCountUp = 6,           // destination, first, end (exclusive)
    kOpLoopCountDown = 7,         // destination, lower (inclusive), upper (exclusive)
    kOpBreak = 8,
    kOpContinue = 9,
    kOpLoopParties = 11,          // destination
    kOpLoopAgents = 12,           // destination [, position register, radius, use grid]
    kOpLoopPropInstances = 16,    // destination [, scene prop kind, object type + 1]
    kOpLoopPlayers = 17,          // destination [, skip slot 0]
    kOpLoopDictionaryKeys = 18,   // string register, dictionary handle
    kOpStoreFirstParameter = 21,  // destination
    kOpStoreSecondParameter = 22, // destination
    kOpStoreParameter = 23,       // destination, parameter number (1-based)
    // Everything from here on goes to the operation executors.
    kFirstOperationOpcode = 30,

    // Base set: value comparisons (64-bit).
    kOpGreaterOrEqual = 30,       // a, b
    kOpEqual = 31,                // a, b
    kOpGreater = 32,              // a, b
    kOpInRange = 33,              // a, lo, hi (exclusive)
    kOpAlwaysFalse = 250,

    // Base set: game settings, weather and the hook result text.
    kOpCheatModeIsOn = 53,
    kOpStoreUnlimited = 55,       // destination := 9999
    kOpSetMaxDeltaTimeStep = 58,  // fixed-point seconds
    kOpSetResultString = 60,      // string
    kOpStoreWeatherValue1 = 90,   // destination, percent
    kOpSetWeatherValue1 = 91,     // percent
    kOpStoreWeatherValue2 = 92,
    kOpSetWeatherValue2 = 93,
    kOpEditModeIsOn = 255,
    kOpStoreDamageToSelf = 260,   // destination, mode (0: level, else percent)
    kOpSetDamageToSelf = 261,     // value, mode
    kOpStoreDamageToFriends = 262,
    kOpSetDamageToFriends = 263,
    kOpStoreBattleAi = 264,
    kOpSetBattleAi = 265,
    kOpStoreCampaignAi = 266,
    kOpSetCampaignAi = 267,
    kOpStoreCombatSpeed = 268,
    kOpSetCombatSpeed = 269,
    kOpStoreBattleSize = 270,     // destination, thousandths
    kOpSetBattleSize = 271,       // thousandths

    // Base set: keys, game keys and the mouse.
    kOpStoreGameKeyText = 65,     // string register, game key, binding
    kOpKeyIsDown = 70,            // key, do not block while typing
    kOpKeyClicked = 71,
    kOpGameKeyIsDown = 72,        // game key, do not block while typing
    kOpGameKeyClicked = 73,
    kOpStoreMousePosition = 75,   // position register
    kOpAddScriptKey = 77,         // key
    kOpClearScriptKeys = 78,

    // Base set: sounds and music.
    kOpPlaySoundAtPosition = 599,    // sound, position register, flags
    kOpPlaySound = 600,              // sound, flags (at the running trigger's object)
    kOpRequestMusicTrack = 601,      // track, mode 0..2
    kOpRequestCueTrack = 602,        // track
    kOpSetMusicSituation = 603,      // mask
    kOpSetMusicCulture = 604,        // mask
    kOpStopAllSounds = 609,          // all (0: looping ones only)
    kOpStoreLastSoundChannel = 615,  // destination
    kOpStopSoundChannel = 616,       // channel

    // Base set: position registers.
    kOpCopyPosition = 700,                  // register a, register b
    kOpSetPositionIdentity = 701,           // register
    kOpCopyPlayerLastFrame = 702,           // register
    kOpStoreRelativeHeading = 705,          // destination, register a, register b
    kOpSegmentIsClear = 707,                // register a, register b
    kOpStoreDistanceCm = 710,               // destination, register a, register b
    kOpStoreDistance = 711,
    kOpStoreSquaredDistanceScaled = 712,
    kOpStoreSquaredDistance = 713,
    kOpIsBehindPosition = 714,              // register a, register b
    kOpStoreSquaredHeightDifference = 715,  // destination, register a, register b
    kOpTransformToGlobal = 716,             // register r, register a, register b
    kOpTransformToLocal = 717,
    kOpCopyRotation = 718,                  // register a, register b
    kOpCopyOrigin = 719,
    kOpMoveX = 720,                         // register, centimetres, global
    kOpMoveY = 721,
    kOpMoveZ = 722,
    kOpRotateX = 723,                       // register, degrees, global
    kOpRotateY = 724,
    kOpRotateZ = 725,
    kOpStorePositionX = 726,                // destination, register
    kOpStorePositionY = 727,
    kOpStorePositionZ = 728,
    kOpSetPositionX = 729,                  // register, fixed point
    kOpSetPositionY = 730,
    kOpSetPositionZ = 731,
    kOpRotateZFixedPoint = 734,             // register, fixed-point degrees, global
    kOpStoreSideX = 735,                    // destination, register
    kOpStoreForwardY = 736,
    kOpStoreUpZ = 737,
    kOpRotateXFixedPoint = 738,
    kOpRotateYFixedPoint = 739,
    kOpStoreHeading = 740,                  // destination, register
    kOpNormalizeOrigin = 741,               // destination, register
    kOpStorePitch = 742,
    kOpStoreRoll = 743,
    kOpSetSideX = 744,                      // register, fixed point
    kOpSetForwardY = 745,
    kOpSetUpZ = 746,
    kOpProjectToScreen = 750,               // register a, register b
    kOpStoreMouseRay = 751,                 // register a, register b
    kOpSetZToGround = 791,                  // register
    kOpStoreHeightAboveTerrain = 792,       // destination, register
    kOpStoreHeightAboveGround = 793,

    // Base set: messages.
    kOpDisplayMessage = 1106,  // string, colour

    // Base set: integer arithmetic (op0 is the destination and, in the
    // two-operand forms, the left input).
    kOpShiftLeft = 2100,
    kOpShiftRight = 2101,
    kOpAdd = 2105,
    kOpSubtract = 2106,
    kOpMultiply = 2107,
    kOpDivide = 2108,
    kOpRemainder = 2109,
    kOpMinimum = 2110,
    kOpMaximum = 2111,
    kOpClamp = 2112,             // destination, low, end
    kOpAbsolute = 2113,
    kOpBitwiseOr = 2114,
    kOpBitwiseAnd = 2115,
    kOpStoreOr = 2116,           // destination, a, b
    kOpStoreAnd = 2117,
    kOpStoreRemainder = 2119,
    kOpStoreSum = 2120,
    kOpStoreDifference = 2121,
    kOpStoreProduct = 2122,
    kOpStoreQuotient = 2123,
    kOpToFixedPoint = 2130,
    kOpFromFixedPoint = 2131,
    kOpAssign = 2133,            // destination, value

    // Base set: fixed-point functions (angles in degrees).
    kOpSetFixedPointMultiplier = 2124,
    kOpFixedPointSquareRoot = 2125,
    kOpFixedPointPower = 2126,
    kOpFixedPointSine = 2127,
    kOpFixedPointCosine = 2128,
    kOpFixedPointTangent = 2129,
    kOpFixedPointArcSine = 2140,
    kOpFixedPointArcCosine = 2141,
    kOpFixedPointArcTangent = 2142,
    kOpFixedPointArcTangent2 = 2143,  // destination, y, x

    // Base set: random numbers from the C runtime sequence.
    kOpShuffleRegisters = 2134,   // first register, end register
    kOpStoreRandom = 2135,        // destination, range
    kOpStoreRandomInRange = 2136, // destination, low, end

    // Extension set: the constant.
    kOpExtensionFalse = 1004,

    // Extension set: 64-bit shifts, exclusive or and complement.
    kOpBitShiftRight = 2800,              // d, count (arithmetic)
    kOpBitStoreShiftRight = 2801,         // d, value, count
    kOpBitShiftRightLogical = 2802,
    kOpBitStoreShiftRightLogical = 2803,
    kOpBitShiftLeft = 2804,
    kOpBitStoreShiftLeft = 2805,
    kOpBitExclusiveOr = 2806,             // d, value
    kOpBitStoreExclusiveOr = 2807,        // d, a, b
    kOpBitComplement = 2808,              // d
    kOpBitStoreComplement = 2809,         // d, value

    // Extension set: the Mersenne-twister engine.
    kOpSeedRandomEngine = 3020,    // seed
    kOpStoreUniformRandom = 3021,  // d, low, end (exclusive)

    // Extension set: position registers as vectors.
    kOpAimPosition = 4100,        // d, out register, from register, to register
    kOpAlignToGround = 4101,      // register, up, set height
    kOpStoreVectorLength = 4102,  // d, register
    kOpStoreDotProduct = 4103,    // d, register a, register b
    kOpCrossProduct = 4104,       // out register, register a, register b

    // Extension set: setting toggles.
    kOpStoreShowCasualties = 4300,
    kOpSetShowCasualties = 4301,
    kOpStoreCheatMode = 4302,
    kOpSetCheatMode = 4303,
    kOpStoreRagdollHeadshots = 4304,
    kOpSetRagdollHeadshots = 4305,

    // Extension set: float registers.
    kOpFloatSetFromFixedPoint = 4400,  // f, value
    kOpFloatSetFromText = 4401,        // f, string
    kOpFloatSetFromX = 4402,           // f, position register
    kOpFloatSetFromY = 4403,
    kOpFloatSetFromZ = 4404,
    kOpFloatStoreFixedPoint = 4405,    // d, f
    kOpFloatCopy = 4406,               // f, g
    kOpFloatEqual = 4407,              // a, b
    kOpFloatGreater = 4408,
    kOpFloatLess = 4409,
    kOpFloatGreaterOrEqual = 4410,
    kOpFloatLessOrEqual = 4411,
    kOpFloatSubtract = 4412,           // f, a, b
    kOpFloatMultiply = 4413,
    kOpFloatDivide = 4414,
    kOpFloatMaximum = 4415,
    kOpFloatMinimum = 4416,
    kOpFloatClamp = 4417,              // f, x, bound, bound
    kOpFloatSquareRoot = 4418,         // f, x
    kOpFloatAbsolute = 4419,
    kOpFloatCeiling = 4420,
    kOpFloatFloor = 4421,
    kOpFloatExponential = 4422,
    kOpFloatPower = 4423,              // f, x, y
    kOpFloatLog10 = 4424,              // f, x
    kOpFloatLogarithm = 4425,          // f, x [, base]
    kOpFloatRemainder = 4426,          // f, x, y
    kOpFloatSine = 4427,               // f, x (radians)
    kOpFloatCosine = 4428,
    kOpFloatTangent = 4429,
    kOpFloatHyperbolicSine = 4430,
    kOpFloatHyperbolicCosine = 4431,
    kOpFloatHyperbolicTangent = 4432,
    kOpFloatArcSine = 4433,
    kOpFloatArcCosine = 4434,
    kOpFloatArcTangent = 4435,
    kOpFloatArcTangent2 = 4436,        // f, y, x
    kOpFloatEvaluateExpression = 4437, // string
    kOpFloatAdd = 4438,                // f, a, b
};

// The block-structure statements that open a loop; a try_end closes each.
inline constexpr Opcode kLoopOpeners[] = {
    kOpLoopCountUp, kOpLoopCountDown, kOpLoopParties, kOpLoopAgents,
    kOpLoopPropInstances, kOpLoopPlayers, kOpLoopDictionaryKeys,
};

// Whether the value names a loop opener. Compared whole: given a full opcode
// word, a condition flag makes it no opener.
[[nodiscard]] constexpr bool is_loop_opener(uint32_t opcode)
{
    for (const Opcode opener : kLoopOpeners) {
        if (opcode == opener)
            return true;
    }
    return false;
}
