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

namespace zyn::script {

enum Opcode : uint32_t {
    // Block structure, run by the interpreter.
    kOpCallScript = 1,  // script id, parameters...
    kOpTryEnd = 3,      // also closes loops
    kOpTryBegin = 4,
    kOpElseTry = 5,
    kOpLoopCountUp = 6,    // destination, first, end (exclusive)
    kOpLoopCountDown = 7,  // destination, lower (inclusive), upper (exclusive)
    kOpBreak = 8,
    kOpContinue = 9,
    kOpLoopParties = 11,           // destination
    kOpLoopAgents = 12,            // destination [, position register, radius, use grid]
    kOpLoopPropInstances = 16,     // destination [, scene prop kind, object type + 1]
    kOpLoopPlayers = 17,           // destination [, skip slot 0]
    kOpLoopDictionaryKeys = 18,    // string register, dictionary handle
    kOpStoreFirstParameter = 21,   // destination
    kOpStoreSecondParameter = 22,  // destination
    kOpStoreParameter = 23,        // destination, parameter number (1-based)
    // Everything from here on goes to the operation executors.
    kFirstOperationOpcode = 30,

    // Base set: value comparisons (64-bit).
    kOpGreaterOrEqual = 30,  // a, b
    kOpEqual = 31,           // a, b
    kOpGreater = 32,         // a, b
    kOpInRange = 33,         // a, lo, hi (exclusive)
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
    kOpStoreDamageToSelf = 260,  // destination, mode (0: level, else percent)
    kOpSetDamageToSelf = 261,    // value, mode
    kOpStoreDamageToFriends = 262,
    kOpSetDamageToFriends = 263,
    kOpStoreBattleAi = 264,
    kOpSetBattleAi = 265,
    kOpStoreCampaignAi = 266,
    kOpSetCampaignAi = 267,
    kOpStoreCombatSpeed = 268,
    kOpSetCombatSpeed = 269,
    kOpStoreBattleSize = 270,  // destination, thousandths
    kOpSetBattleSize = 271,    // thousandths

    // Base set: script events between the players, the profile number.
    kOpStoreProfileNumber = 350,  // destination
    kOpSetProfileNumber = 351,    // value
    kOpStoreAllBits = 370,        // destination (-1)
    kOpNoEffectA = 371,
    kOpNoEffectB = 372,
    kOpSendUrlRequest = 380,         // string, escape values (64-bit)
    kOpSendEventToServer = 388,      // event id
    kOpSendEventToServer1 = 389,     // event id, value
    kOpSendEventToServer2 = 390,     // event id, value, value
    kOpSendEventToServer3 = 391,     // event id, value x 3
    kOpSendEventToServer4 = 392,     // event id, value x 4
    kOpSendTextEventToServer = 393,  // event id, string
    kOpSendEventToPlayer = 394,      // player, event id
    kOpSendEventToPlayer1 = 395,     // player, event id, value
    kOpSendEventToPlayer2 = 396,     // player, event id, value, value
    kOpSendEventToPlayer3 = 397,     // player, event id, value x 3
    kOpSendEventToPlayer4 = 398,     // player, event id, value x 4
    kOpSendTextEventToPlayer = 399,  // player, event id, string

    // Base set: keys, game keys and the mouse.
    kOpStoreGameKeyText = 65,  // string register, game key, binding
    kOpKeyIsDown = 70,         // key, do not block while typing
    kOpKeyClicked = 71,
    kOpGameKeyIsDown = 72,  // game key, do not block while typing
    kOpGameKeyClicked = 73,
    kOpStoreMousePosition = 75,  // position register
    kOpAddScriptKey = 77,        // key
    kOpClearScriptKeys = 78,

    // Base set: campaign and dialogue state tests.
    kOpMainPartyIsPursuingParty = 36,  // party
    kOpRunsOnMapWithoutRest = 37,
    kOpEncounterCameToPlayer = 39,
    kOpConversationWindowIsOpen = 42,
    kOpConversationIsFromEncounter = 44,
    kOpSetPlayerTroop = 47,     // troop
    kOpStoreRepeatObject = 50,  // destination
    kOpPlayerArmourIsShown = 61,
    kOpSetPlayerArmourShown = 62,       // flag
    kOpPartyHasRoomForMembers = 101,    // party
    kOpPartyHasRoomForPrisoners = 102,  // party
    kOpPartnerCanJoinAsMembers = 103,
    kOpPartnerCanJoinAsPrisoners = 104,
    kOpMainPartyHasRoomForMembers = 105,    // count
    kOpMainPartyHasRoomForPrisoners = 106,  // count
    kOpPartyCanBeAbsorbed = 107,            // party a, party b, swap
    kOpConcludePartyBattle = 108,           // party
    kOpMainPartyHasTroop = 110,             // troop
    kOpPartyIsDoneWithTarget = 130,         // party, target
    kOpPartyIsDone = 131,                   // party
    kOpPartyIsActive = 132,                 // party
    kOpPlayerHasItem = 150,                 // item kind
    kOpTroopHasItemEquipped = 151,          // troop, item kind
    kOpTroopHasHorse = 152,                 // troop
    kOpTroopGuaranteesRanged = 153,         // troop
    kOpTroopGuaranteesHorse = 154,          // troop
    kOpQuestIsStarted = 200,                // quest
    kOpQuestIsCompleted = 201,
    kOpQuestSucceeded = 202,
    kOpQuestFailed = 203,
    kOpQuestIsConcluded = 204,

    // Base set: multiplayer players, teams and the hosted game's options.
    kOpStorePlayerLimitSetting = 400,  // d
    kOpPlayerSlotIsActive = 401,       // player slot
    kOpStorePlayerTeam = 402,          // d, player
    kOpSetPlayerTeam = 403,            // player, team
    kOpStorePlayerTroop = 404,         // d, player
    kOpSetNetworkPlayerTroop = 405,    // player, troop
    kOpStoreNetworkPlayerAgent = 406,  // d, player
    kOpStorePlayerGold = 407,          // d, player
    kOpSetPlayerGold = 408,            // player, amount, maximum
    kOpSetPlayerChoice = 409,          // player, value 0..127
    kOpSetPlayerItemChoice = 410,      // player, item slot, item kind
    kOpStoreLocalPlayerTeam = 411,     // d
    kOpStoreLocalPlayerTroop = 412,    // d
    kOpSetLocalPlayerTroop = 413,      // troop
    kOpStoreLocalPlayerGold = 414,     // d
    kOpStoreLocalPlayerId = 415,       // d
    kOpResetMultiplayerRound = 416,
    kOpIsServerSide = 417,
    kOpIsServerWithoutPlayer = 418,
    kOpIsMultiplayer = 419,
    kOpMakeAllTeamsHostile = 420,
    kOpSetPlayerAgent = 421,          // player, agent
    kOpStorePlayerItemChoice = 422,   // d, player, item slot
    kOpStorePlayerBanner = 423,       // d, player
    kOpStoreReduceCampaignAi = 424,   // d
    kOpStoreSpawnEntryPoint = 425,    // d, team, flags
    kOpSetTeamPropKind = 426,         // team, scene prop kind or -1
    kOpSetListedPropInstance = 427,   // index 0..19, prop instance or -1
    kOpSetPlayerAdministrator = 429,  // player, admin (64-bit)
    kOpPlayerIsAdministrator = 430,   // player
    kOpStorePlayerScore = 431,        // d, player
    kOpSetPlayerScore = 432,          // player, value
    kOpStorePlayerKills = 433,        // d, player
    kOpSetPlayerKills = 434,          // player, value
    kOpStorePlayerDeaths = 435,       // d, player
    kOpSetPlayerDeaths = 436,         // player, value
    kOpStorePlayerPing = 437,         // d, player
    kOpPlayerIsInMenu = 438,          // player
    kOpStorePlayerMuted = 439,        // d, player
    kOpSetPlayerMuted = 440,          // player, mute, also on the server (64-bit)
    kOpStorePlayerUniqueId = 441,     // d, player
    kOpStorePlayerSkin = 442,         // d, player
    kOpStoreTeamValue1 = 450,         // d, team
    kOpSetTeamValue1 = 451,           // team, value
    kOpStoreTeamValue2 = 452,         // d, team
    kOpSetTeamValue2 = 453,           // team, value
    kOpStoreTeamValue0 = 454,         // d, team
    kOpStoreTeamValue3 = 455,         // d, team
    kOpSetTeamValue3 = 456,           // team, value
    kOpSetTeamFaction = 457,          // team 0..1, faction
    kOpStoreTeamFaction = 458,        // d, team 0..1
    kOpKeepPlayerEquipment = 459,     // player
    kOpStoreEquipmentValue = 460,     // d, player
    kOpPlayerChoseItemSlot = 461,     // player, item slot
    kOpKickPlayer = 465,              // player
    kOpBanPlayer = 466,               // player, value, second player
    kOpQueueBanOfPlayer = 467,        // player
    kOpCarryOutQueuedBan = 468,
    kOpSetHostedMission = 470,  // template, scene, flag
    kOpMultiplayerNoOperation1 = 473,
    kOpStoreRenameSwitch = 475,  // d
    kOpStoreSwitchB = 476,       // d
    kOpMultiplayerNoOperation2 = 477,
    kOpStoreMissionOption3 = 478,     // d
    kOpSetMissionOption3 = 479,       // value 0..4
    kOpStoreHitSwitch1 = 480,         // d
    kOpSetHitSwitch1 = 481,           // value 0..1
    kOpStoreMissionOption1 = 482,     // d
    kOpSetMissionOption1 = 483,       // value 0..1
    kOpSetServerPassword = 484,       // string
    kOpStoreBanSwitch = 485,          // d
    kOpSetBanSwitch = 486,            // value (64-bit)
    kOpStoreMissionOption2 = 487,     // d
    kOpSetMissionOption2 = 488,       // value 0..3
    kOpSetServerName = 489,           // string
    kOpStorePublicPlayerLimit = 490,  // d
    kOpSetPlayerLimits = 491,         // limit [, total]
    kOpSetMissionText = 492,          // string
    kOpStoreHitSwitch2 = 493,         // d
    kOpSetHitSwitch2 = 494,           // value 0..1
    kOpStoreHitPercentage2 = 495,     // d
    kOpSetHitPercentage2 = 496,       // value 0..100
    kOpStoreHitPercentage1 = 497,     // d
    kOpSetHitPercentage1 = 498,       // value 0..100
    kOpStoreMultiplayerZero = 499,    // d

    // Base set: the script slots of troops, parties, factions, scenes, party
    // templates, agents, quests, item kinds, players, teams and prop instances.
    kOpSetTroopSlot = 500,  // owner, slot, value
    kOpSetPartySlot = 501,
    kOpSetFactionSlot = 502,
    kOpSetSceneSlot = 503,
    kOpSetPartyTemplateSlot = 504,
    kOpSetAgentSlot = 505,
    kOpSetQuestSlot = 506,
    kOpSetItemKindSlot = 507,
    kOpSetPlayerSlot = 508,
    kOpSetTeamSlot = 509,
    kOpSetPropInstanceSlot = 510,
    kOpStoreTroopSlot = 520,  // destination, owner, slot
    kOpStorePartySlot = 521,
    kOpStoreFactionSlot = 522,
    kOpStoreSceneSlot = 523,
    kOpStorePartyTemplateSlot = 524,
    kOpStoreAgentSlot = 525,
    kOpStoreQuestSlot = 526,
    kOpStoreItemKindSlot = 527,
    kOpStorePlayerSlot = 528,
    kOpStoreTeamSlot = 529,
    kOpStorePropInstanceSlot = 530,
    kOpTroopSlotEquals = 540,  // owner, slot, value
    kOpPartySlotEquals = 541,
    kOpFactionSlotEquals = 542,
    kOpSceneSlotEquals = 543,
    kOpPartyTemplateSlotEquals = 544,
    kOpAgentSlotEquals = 545,
    kOpQuestSlotEquals = 546,
    kOpItemKindSlotEquals = 547,
    kOpPlayerSlotEquals = 548,
    kOpTeamSlotEquals = 549,
    kOpPropInstanceSlotEquals = 550,
    kOpTroopSlotIsAtLeast = 560,  // owner, slot, value
    kOpPartySlotIsAtLeast = 561,
    kOpFactionSlotIsAtLeast = 562,
    kOpSceneSlotIsAtLeast = 563,
    kOpPartyTemplateSlotIsAtLeast = 564,
    kOpAgentSlotIsAtLeast = 565,
    kOpQuestSlotIsAtLeast = 566,
    kOpItemKindSlotIsAtLeast = 567,
    kOpPlayerSlotIsAtLeast = 568,
    kOpTeamSlotIsAtLeast = 569,
    kOpPropInstanceSlotIsAtLeast = 570,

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
    kOpCopyPosition = 700,          // register a, register b
    kOpSetPositionIdentity = 701,   // register
    kOpCopyPlayerLastFrame = 702,   // register
    kOpStoreRelativeHeading = 705,  // destination, register a, register b
    kOpSegmentIsClear = 707,        // register a, register b
    kOpStoreDistanceCm = 710,       // destination, register a, register b
    kOpStoreDistance = 711,
    kOpStoreSquaredDistanceScaled = 712,
    kOpStoreSquaredDistance = 713,
    kOpIsBehindPosition = 714,              // register a, register b
    kOpStoreSquaredHeightDifference = 715,  // destination, register a, register b
    kOpTransformToGlobal = 716,             // register r, register a, register b
    kOpTransformToLocal = 717,
    kOpCopyRotation = 718,  // register a, register b
    kOpCopyOrigin = 719,
    kOpMoveX = 720,  // register, centimetres, global
    kOpMoveY = 721,
    kOpMoveZ = 722,
    kOpRotateX = 723,  // register, degrees, global
    kOpRotateY = 724,
    kOpRotateZ = 725,
    kOpStorePositionX = 726,  // destination, register
    kOpStorePositionY = 727,
    kOpStorePositionZ = 728,
    kOpSetPositionX = 729,  // register, fixed point
    kOpSetPositionY = 730,
    kOpSetPositionZ = 731,
    kOpRotateZFixedPoint = 734,  // register, fixed-point degrees, global
    kOpStoreSideX = 735,         // destination, register
    kOpStoreForwardY = 736,
    kOpStoreUpZ = 737,
    kOpRotateXFixedPoint = 738,
    kOpRotateYFixedPoint = 739,
    kOpStoreHeading = 740,     // destination, register
    kOpNormalizeOrigin = 741,  // destination, register
    kOpStorePitch = 742,
    kOpStoreRoll = 743,
    kOpSetSideX = 744,  // register, fixed point
    kOpSetForwardY = 745,
    kOpSetUpZ = 746,
    kOpProjectToScreen = 750,          // register a, register b
    kOpStoreMouseRay = 751,            // register a, register b
    kOpSetZToGround = 791,             // register
    kOpStoreHeightAboveTerrain = 792,  // destination, register
    kOpStoreHeightAboveGround = 793,

    // Base set: the game flow and campaign values (autosave, the mission's
    // end tests, the map camera, conversation requests, resting, experience,
    // template sizes, the spawn radius, item price factors, the difficulty
    // average and the level table, two interface switches).
    kOpSetInterfaceShown = 960,           // shown
    kOpAutoSaveGame = 985,                // -
    kOpSetCharacterOption = 988,          // value
    kOpStoreDifficultyAverage = 990,      // d
    kOpStoreLevelBoundary = 991,          // d, level
    kOpEnemiesGoneFor = 1003,             // seconds
    kOpPlayerAgentFell = 1006,            // -
    kOpClearBattleFlag = 1019,            // -
    kOpSetBattleFlag = 1020,              // -
    kOpMapCameraFollowParty = 1021,       // party, jump
    kOpRequestConversation = 1025,        // troop, party, custom, state, presentation
    kOpStartRest = 1030,                  // hours, speed, mode
    kOpStartInterruptibleRest = 1031,     // hours, speed, mode
    kOpAddTroopExperience = 1062,         // amount, troop
    kOpAddPlayerExperienceVaried = 1063,  // amount
    kOpAddExperienceToHeroes = 1064,      // amount
    kOpReservedTrueA = 1070,              // -
    kOpSetTemplateSizeRange = 1080,       // low percent, high percent
    kOpSetSpawnRadius = 1103,             // radius
    kOpReservedTrueB = 1104,              // -
    kOpResetItemPriceFactors = 1170,      // -
    kOpSetItemKindPriceFactor = 1171,     // item kind, percent
    kOpSetItemTypePriceFactor = 1172,     // item type, percent

    // Base set: messages, the game log, message and question boxes, the
    // centre text, the tooltip, the map's context menu and a few interface values.
    kOpShowItemTooltip = 970,           // item kind, position register, price percent
    kOpResetTooltip = 971,              // -
    kOpShowModifiedItemTooltip = 972,   // item kind, modifier, position register, price percent
    kOpAddContextMenuEntry = 980,       // string, id
    kOpDisplayLogMessage = 1105,        // string, colour
    kOpDisplayMessage = 1106,           // string, colour
    kOpSetMessageDeferral = 1107,       // value
    kOpShowMessageBox = 1120,           // string, button string
    kOpShowQuestionBox = 1121,          // string, yes string, no string
    kOpSetCentreText = 1122,            // string or -1, colour, seconds
    kOpSetScriptPoint1 = 1123,          // x, y (thousandths)
    kOpSetScriptPoint2 = 1124,          // x, y (thousandths)
    kOpSetScriptFlag = 1125,            // value
    kOpSetBackgroundPlaneShown = 1126,  // shown
    kOpSetMenuOptionTooltip = 1130,     // string

    // Base set: the notes of troops, factions, parties, quests and info
    // pages, and the tableaux shown with them.
    kOpSetInfoPageTableau = 1090,           // info page, tableau
    kOpSetInfoPageNoteFromDialogue = 1091,  // info page, slot, stamped
    kOpSetInfoPageNote = 1092,              // info page, slot, string, stamped
    kOpSetTroopNotesVisible = 1095,         // troop, value
    kOpSetFactionNotesVisible = 1096,       // faction, value
    kOpSetPartyNotesVisible = 1097,         // party, value
    kOpSetQuestNotesVisible = 1098,         // quest, value
    kOpSetTroopTableau = 1108,              // troop, tableau
    kOpSetFactionTableau = 1109,            // faction, tableau
    kOpSetPartyTableau = 1110,              // party, tableau
    kOpSetQuestTableau = 1111,              // quest, tableau
    kOpSetQuestNoteFromDialogue = 1112,     // quest, slot, stamped
    kOpSetQuestNote = 1113,                 // quest, slot, string, stamped
    kOpSetTroopNoteFromDialogue = 1114,     // troop, slot, stamped
    kOpSetFactionNoteFromDialogue = 1115,   // faction, slot, stamped
    kOpSetPartyNoteFromDialogue = 1116,     // party, slot, stamped
    kOpSetTroopNote = 1117,                 // troop, slot, string, stamped
    kOpSetFactionNote = 1118,               // faction, slot, string, stamped
    kOpSetPartyNote = 1119,                 // party, slot, string, stamped

    // Base set: the campaign's parties (spawning, AI orders, stacks,
    // casualties and counts by template).
    kOpSpawnAroundParty = 1100,            // party, party template
    kOpSetPartyAiBehaviour = 1640,         // party, behaviour
    kOpSetPartyAiObject = 1641,            // party, party or -1
    kOpStorePartyMemberStackCount = 1650,  // d, party
    kOpStorePartyStackSize = 1653,         // d, party, stack
    kOpStorePartyStackWounded = 1654,      // d, party, stack
    kOpInflictCasualties = 1697,           // party, count, casualty party
    kOpStoreTemplatePartyCount = 2310,     // d, party template

    // Base set: string registers, names and link tags.
    kOpStringIsEmpty = 2318,          // string register
    kOpClearString = 2319,            // string register
    kOpStringFromString = 2320,       // string register, string
    kOpCopyStringRegister = 2321,     // string register, string register
    kOpStringFromTroopName = 2322,    // string register, troop
    kOpStringFromTroopPlural = 2323,  // string register, troop
    kOpStringFromTroopCount = 2324,   // string register, troop, count
    kOpStringFromItemName = 2325,     // string register, item kind
    kOpStringFromItemPlural = 2326,   // string register, item kind
    kOpStringFromItemCount = 2327,    // string register, item kind, count
    kOpStringFromPartyName = 2330,    // string register, party
    kOpStringFromAgentName = 2332,    // string register, agent
    kOpStringFromFactionName = 2335,  // string register, faction
    kOpStringFromQuestName = 2336,    // string register, quest
    kOpStringFromDate = 2340,         // string register, campaign hours
    kOpTroopLinkString = 2341,        // string register, troop
    kOpPartyLinkString = 2342,        // string register, party
    kOpFactionLinkString = 2343,      // string register, faction
    kOpQuestLinkString = 2344,        // string register, quest
    kOpStringFromGroupName = 2346,    // string register, group
    kOpStringFromPlayerName = 2350,   // string register, player, own name
    kOpUrlEscapeString = 2355,        // string register
    // Base set: game screen requests, the conversation panel and the game
    // menu's picture, current menu and disabled item.
    kOpSetConversationPanelShown = 2020,    // shown
    kOpSetConversationPanelBar = 2021,      // value
    kOpSetConversationPanelText = 2022,     // line 0..4, string
    kOpSetMenuTableauPicture = 2032,        // tableau, key, position register
    kOpRequestReturnFromMenus = 2040,       // -
    kOpRequestTroopView = 2041,             // troop
    kOpRequestTroopInventory = 2042,        // troop
    kOpRequestPartyExchange = 2043,         // second mode, party (0: the main party)
    kOpRequestScreenKind9 = 2044,           // -
    kOpRequestScreenKind10 = 2045,          // -
    kOpRequestTroopScreenUnchecked = 2046,  // troop
    kOpRequestScreenKind12 = 2047,          // -
    kOpRequestBattle = 2048,                // -
    kOpRequestTroopMission = 2049,          // troop
    kOpRequestPartyScreen = 2050,           // party
    kOpRequestTroopTrade = 2051,            // troop
    kOpRequestScreenKind17 = 2052,          // -
    kOpRequestNotes = 2053,                 // target kind 1..5, id
    kOpEndRunningGame = 2055,               // -
    kOpRequestPartyView = 2056,             // party (0: the main party)
    kOpRequestScreenKind19 = 2057,          // -
    kOpRequestScreenKind20 = 2058,          // -
    kOpOpenGameMenu = 2060,                 // menu
    kOpDisableMenuItem = 2061,              // -
    // Base set: party stacks, prisoners, flags and texts, and where parties
    // stand on the world map.
    kOpStorePartyMemberCount = 1601,         // d, party
    kOpStorePartyPrisonerCount = 1602,       // d, party
    kOpSetPartyFlags = 1603,                 // party, flags (64-bit), set (64-bit)
    kOpSetPartyScriptWordA = 1604,           // party, value
    kOpSetPartyExtraText = 1605,             // party, string
    kOpSetPartyAggressiveness = 1606,        // party, 0..15
    kOpSetPartyCourage = 1607,               // party, 0..15
    kOpStorePartyTerrain = 1608,             // d, party
    kOpStorePartyTemplate = 1609,            // d, party
    kOpAddPartyMembers = 1610,               // party, troop, count
    kOpAddPartyPrisoners = 1611,             // party, troop, count
    kOpInsertPartyLeaderStack = 1612,        // party, troop, count
    kOpAddSeparateMemberStack = 1613,        // party, troop, count
    kOpAddSeparatePrisonerStack = 1614,      // party, troop, count
    kOpRemovePartyMembers = 1615,            // party, troop, count
    kOpRemovePartyPrisoners = 1616,          // party, troop, count
    kOpClearPartyStacks = 1617,              // party
    kOpWoundPartyMembers = 1618,             // party, troop, count (negative heals)
    kOpRemoveWoundedPartyMembers = 1619,     // party, troop, count
    kOpSetPartyFaction = 1620,               // party, faction
    kOpPlacePartyNearParty = 1623,           // party, party b, radius (64-bit)
    kOpStorePartyFrame = 1625,               // register, party
    kOpSetPartyFrame = 1626,                 // party, register
    kOpStoreRandomMapPointNear = 1627,       // register d, register s, radius (64-bit)
    kOpStoreRandomLandPointNear = 1628,      // register d, register s, radius (64-bit)
    kOpStoreRandomWaterPointNear = 1629,     // register d, register s, radius (64-bit)
    kOpStorePartyTroopCount = 1630,          // d, party, troop
    kOpStorePartyMemberTroopCount = 1631,    // d, party, troop
    kOpStorePartyPrisonerTroopCount = 1632,  // d, party, troop
    kOpStorePartyMemberRoom = 1633,          // d, party
    kOpStorePartyPrisonerRoom = 1634,        // d, party

    // Base set: the party AI's weights and orders, icons and names, stacks
    // read by index, experience, attachments and the battle advantage.
    kOpStorePartyAiFactor1 = 1638,            // d, party
    kOpSetPartyAiFactor1 = 1639,              // party, percent
    kOpSetPartyAiTargetPoint = 1642,          // party, register
    kOpSetPartyAiFactor4 = 1643,              // party, value (64-bit)
    kOpDelayPartyAvoidPlayer = 1644,          // party, hours
    kOpSetPartyAiFactor3 = 1645,              // party, percent (64-bit)
    kOpStorePartyAiFactor2 = 1646,            // d, party
    kOpSetPartyAiFactor2 = 1647,              // party, hundredths
    kOpSetPartyScriptWordB = 1648,            // party, value
    kOpStorePartyScriptWordB = 1649,          // d, party
    kOpStorePartyPrisonerStackCount = 1651,   // d, party
    kOpStorePartyStackTroop = 1652,           // d, party, stack
    kOpStorePartyStackSeed = 1655,            // d, party, stack
    kOpStorePartyPrisonerStackTroop = 1656,   // d, party, prisoner stack
    kOpStorePartyPrisonerStackSize = 1657,    // d, party, prisoner stack
    kOpStorePartyPrisonerStackSeed = 1658,    // d, party, prisoner stack
    kOpAttachPartyTo = 1660,                  // party, party b
    kOpDetachParty = 1661,                    // party
    kOpCopyPartyGroupTroops = 1662,           // party, party b
    kOpJoinEncounterSide = 1663,              // party, side
    kOpLeavePartyGroup = 1666,                // party
    kOpStorePartyCurrentTarget = 1665,        // d, party
    kOpSetPartyName = 1669,                   // party, string
    kOpAddPartyStackExperience = 1670,        // party, stack, experience
    kOpStorePartyAiFactor5 = 1671,            // d, party
    kOpSetPartyAiFactor5 = 1672,              // party, percent
    kOpGivePartyExperienceAndUpgrade = 1673,  // party, experience (64-bit), path
    kOpSharePartyExperience = 1674,           // party, experience (64-bit)
    kOpAddPartyTemplateTroops = 1675,         // party, party template, invert
    kOpSetPartyIcon = 1676,                   // party, map icon
    kOpSetPartySecondIcon = 1677,             // party, map icon
    kOpAddPartyParticleSystem = 1678,         // party, particle system
    kOpClearPartyParticleSystems = 1679,      // party
    kOpStorePartyBattleOpponent = 1680,       // d, party
    kOpStorePartyFlagsLow = 1681,             // d, party
    kOpSetPartyThirdIcon = 1682,              // party, map icon, a, b, c, d (fixed point)
    kOpStorePartySkillLevel = 1685,           // d, party, skill
    kOpStoreAgentVelocity = 1689,             // position register, agent
    kOpStoreBattleAdvantage = 1690,           // d
    kOpSetBattleAdvantage = 1691,             // value
    kOpRepairAgentShield = 1692,              // agent
    kOpAgentHasScriptedTarget = 1693,         // agent
    kOpStorePartyAttachedTo = 1694,           // d, party
    kOpStoreAttachedPartyCount = 1695,        // d, party
    kOpStoreAttachedParty = 1696,             // d, party, index
    kOpSpreadTroopsOverGroup = 1698,          // party, party b
    kOpAgentLeftAtBoundary = 1699,            // agent

    // Base set: what scripts ask of the campaign: troops, parties and their
    // troops, relations, the encounter, the clock, AI orders and templates.
    kOpStoreTroopGold = 2149,                  // d, troop
    kOpStoreTen = 2154,                        // d
    kOpStoreTenAgain = 2155,                   // d
    kOpStorePartyTroopTotal = 2156,            // d, party
    kOpStorePartyMembers = 2157,               // d, party
    kOpStoreMainPartyTroopCount = 2158,        // d, troop (unchecked)
    kOpStoreMainPartyRegularPrisoners = 2159,  // d
    kOpStoreTroopMembersInParty = 2160,        // d, troop (unchecked), party
    kOpStoreTroopPrisonersInParty = 2161,      // d, troop (unchecked), party
    kOpStoreTroopItemCount = 2165,             // d, item kind (unchecked), troop
    kOpStoreTroopFreeInventorySlots = 2167,    // d, troop
    kOpStoreTroopSkillLevel = 2170,            // d, skill (unchecked), troop
    kOpStoreTroopLevel = 2171,                 // d, troop
    kOpStoreTroopAttribute = 2172,             // d, troop, attribute
    kOpStoreTroopFaction = 2173,               // d, troop
    kOpStoreTroopHitPoints = 2175,             // d, troop, absolute (64-bit)
    kOpStoreTroopProficiency = 2176,           // d, troop, proficiency
    kOpStoreMainPartyWounds = 2180,            // d
    kOpStoreFactionRelation = 2190,            // d, faction a, faction b
    kOpSetDialogueSpeakerTroop = 2197,         // troop
    kOpSetDialogueSpeakerAgent = 2198,         // agent
    kOpStoreDialoguePartnerAgent = 2199,       // d
    kOpStoreDialoguePartnerTroop = 2200,       // d
    kOpStoreDialoguePartnerFaction = 2201,     // d
    kOpStoreEncounteredParty = 2202,           // d
    kOpStoreEncounterSecondParty = 2203,       // d
    kOpStorePartyFaction = 2204,               // d, party
    kOpSetEncounteredParty = 2205,             // party
    kOpStoreMissionSite = 2211,                // d
    kOpStoreScriptedZoom = 2220,               // d (fixed point)
    kOpSetScriptedZoom = 2221,                 // value (fixed point)
    kOpZoomIsDisabled = 2222,
    kOpStoreItemKindPrice = 2230,         // d, item kind
    kOpStoreTroopJoinCost = 2231,         // d, troop
    kOpStoreDialoguePartnerQuest = 2240,  // d
    kOpPickRandomQuest = 2250,            // d, low quest, end quest
    kOpPickTroopFromTree = 2251,          // d, troop
    kOpPickTroopFromTreeAgain = 2252,     // d, troop
    kOpPickRandomParty = 2254,            // d, low party, end party
    kOpDrawTwoDifferentParties = 2255,    // low party, end party
    kOpPickRandomHorse = 2257,            // d
    kOpPickRandomMeleeWeapon = 2258,      // d
    kOpPickRandomArmour = 2259,           // d
    kOpStoreQuestValueA = 2261,           // d, quest
    kOpStoreQuestValueB = 2262,           // d, quest
    kOpStoreQuestValueC = 2263,           // d, quest
    kOpStoreHourCount = 2270,             // d
    kOpStoreHourOfDay = 2271,             // d
    kOpStoreDayCount = 2272,              // d
    kOpIsNight = 2273,
    kOpStorePartyDistance = 2281,          // d, party a, party b
    kOpStorePartyAiBehaviour = 2290,       // d, party
    kOpStorePartyAiObject = 2291,          // d, party
    kOpStorePartyAiTargetPoint = 2292,     // register, party
    kOpStorePartyCurrentBehaviour = 2293,  // d, party
    kOpStorePartyCurrentObject = 2294,     // d, party
    kOpStoreTemplateCreatedCount = 2300,   // d, party template
    kOpStoreTemplateRemovedCount = 2301,   // d, party template
    kOpStoreTemplateDefeatedCount = 2302,  // d, party template
    kOpPickTemplateParty = 2311,           // d, party template (unchecked)
    // Base set: the main party's members, parties made and removed, the
    // sites' entry lists, factions and quests.
    kOpMergePartnerPartyIntoMain = 1201,
    kOpTakePartnerPartyPrisoner = 1202,
    kOpAddTroopToMainParty = 1203,     // troop
    kOpAddPrisonerToMainParty = 1204,  // troop
    kOpRemoveTroopFromParty = 1210,    // troop, party (0: the main party)
    kOpReleaseMainPartyPrisoners = 1211,
    kOpRemoveTroopsFromMainParty = 1215,     // troop, count
    kOpRemovePrisonersFromMainParty = 1216,  // troop, count
    kOpHealMainParty = 1225,
    kOpDisableParty = 1230,        // party
    kOpEnableParty = 1231,         // party
    kOpRemoveParty = 1232,         // party
    kOpCreatePartyForHero = 1233,  // troop
    kOpSetTroopSite = 1250,        // troop, site, entry
    kOpClearTroopSite = 1251,      // troop
    kOpSetEntryListSite = 1261,    // site
    kOpClearEntryLists = 1262,
    kOpAddEntryListTroop = 1263,       // entry, troop or -1, seed
    kOpAddEntryListTroops = 1264,      // entry, troop, count
    kOpAddEntryListTeamTroops = 1265,  // entry, troop, count, team, group
    kOpSetMissionHour = 1266,          // hour
    kOpSetFactionRelation = 1270,      // faction a, faction b, percent
    kOpSetFactionName = 1275,          // faction, string
    kOpSetFactionColour = 1276,        // faction, colour
    kOpStoreFactionColour = 1277,      // d, faction
    kOpStartQuest = 1280,              // quest, giver troop
    kOpCompleteQuest = 1281,           // quest
    kOpSucceedQuest = 1282,            // quest
    kOpFailQuest = 1283,               // quest
    kOpCancelQuest = 1284,             // quest
    kOpSetQuestFlags = 1285,           // quest, value
    kOpConcludeQuest = 1286,           // quest
    kOpRefreshQuestTexts = 1290,       // quest
    kOpSetQuestExtraText = 1291,       // quest, string

    // Base set: the encounter's flow and merchandise stocking.
    kOpStartEncounter = 1300,  // party
    kOpLeaveEncounter = 1301,
    kOpEncounterNoOperation = 1302,
    kOpSetPlayerEncounterSide = 1303,  // side (0 or 1)
    kOpSetGameMenu = 1304,             // menu
    kOpAllowLeavingEncounterAgain = 1305,
    kOpDissolveEventOnLeave = 1307,
    kOpSetMercenarySourceParty = 1320,  // party
    kOpSetMerchandiseQuality = 1490,    // percent (64-bit)
    kOpMerchandiseNoOperation = 1491,
    kOpSetAbundanceFactors = 1492,     // percent, 0 for 100
    kOpSetItemAbundanceFactor = 1493,  // item kind, percent (64-bit)

    // Base set: troops' records and their items.
    kOpSetTroopName = 1501,                // troop, string
    kOpSetTroopPluralName = 1502,          // troop, string
    kOpSetTroopSkin = 1505,                // troop, skin
    kOpStoreTroopSkin = 1506,              // d, troop
    kOpTroopIsHero = 1507,                 // troop
    kOpTroopIsWounded = 1508,              // troop
    kOpSetTroopScriptFlag = 1509,          // troop, value (64-bit): 0 sets flag 0x1000
    kOpRemoveRandomInventoryItems = 1510,  // troop, empty slots wanted
    kOpSortTroopInventory = 1511,          // troop
    kOpAddMerchandise = 1512,              // troop, item type, count
    kOpAddFactionMerchandise = 1513,       // troop, faction, item type, count
    kOpStoreTroopExperience = 1515,        // d, troop
    kOpStoreTroopDivision = 1516,          // d, troop
    kOpSetTroopDivision = 1517,            // troop, division
    kOpChangeTroopAttribute = 1520,        // troop, attribute, amount
    kOpChangeTroopSkill = 1521,            // troop, skill, amount
    kOpRaiseTroopProficiency = 1522,       // troop, proficiency, weapon points (64-bit)
    kOpChangeTroopProficiency = 1523,      // troop, proficiency, amount
    kOpAddTroopWeaponPoints = 1525,        // troop, points
    kOpAddTroopGold = 1528,                // troop, amount
    kOpRemoveTroopGold = 1529,             // troop, amount
    kOpGiveTroopItem = 1530,               // troop, item kind, modifier
    kOpRemoveTroopItem = 1531,             // troop, item kind
    kOpClearTroopInventory = 1532,         // troop
    kOpChooseTroopEquipment = 1533,        // troop
    kOpSetTroopSlotAmount = 1534,          // troop, slot number, amount
    kOpAddTroopItems = 1535,               // troop, item kind, count
    kOpRemoveTroopItems = 1536,            // troop, item kind, count
    kOpStoreTroopSlotAmount = 1537,        // d, troop, slot number
    kOpStoreTroopSlotMaxAmount = 1538,     // d, troop, slot number
    kOpLootTroop = 1539,                   // troop a, troop b, probability
    kOpStoreTroopSlotCount = 1540,         // d, troop
    kOpStoreTroopSlotItem = 1541,          // d, troop, slot number
    kOpStoreTroopSlotModifier = 1542,      // d, troop, slot number
    kOpSetTroopSlotItem = 1543,            // troop, slot number, item kind or -1
    kOpSetTroopSlotModifier = 1544,        // troop, slot number, modifier
    kOpSetTroopFaction = 1550,             // troop, faction
    kOpSetTroopFaceAge = 1555,             // troop, age
    kOpSetTroopHitPoints = 1560,           // troop, value, absolute (64-bit)
    kOpStoreTroopUpgrade = 1561,           // d, troop, which (0 or 1)
    kOpStoreItemKindFlags = 1570,          // d, item kind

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
    kOpClamp = 2112,  // destination, low, end
    kOpAbsolute = 2113,
    kOpBitwiseOr = 2114,
    kOpBitwiseAnd = 2115,
    kOpStoreOr = 2116,  // destination, a, b
    kOpStoreAnd = 2117,
    kOpStoreRemainder = 2119,
    kOpStoreSum = 2120,
    kOpStoreDifference = 2121,
    kOpStoreProduct = 2122,
    kOpStoreQuotient = 2123,
    kOpToFixedPoint = 2130,
    kOpFromFixedPoint = 2131,
    kOpAssign = 2133,  // destination, value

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
    kOpShuffleRegisters = 2134,    // first register, end register
    kOpStoreRandom = 2135,         // destination, range
    kOpStoreRandomInRange = 2136,  // destination, low, end

    // Base set: the mission's end (teams with living agents, the end timer).
    kOpTeamsWithAliveAgentsAtMost = 1005,  // count
    kOpScheduleMissionEnd = 1907,          // seconds

    // Base set: agent teams, divisions, entry points and scene bounds.
    kOpStoreAgentTeamNumber = 1770,        // destination, agent
    kOpSetAgentTeamNumber = 1771,          // agent, team
    kOpStoreAgentDivision = 1773,          // destination, agent
    kOpMarkAgentFor = 1777,                // agent a, agent b, milliseconds (0: 100,000 s)
    kOpAgentHasMark = 1778,                // agent a, agent b
    kOpStoreEntryPointFrame = 1780,        // position register, entry point, second
    kOpSetEntryPointFrame = 1781,          // entry point, position register
    kOpEntryPointIsDefault = 1782,         // entry point
    kOpStoreDivisionMovementOrder = 1785,  // destination, team, division
    kOpStoreDivisionRidingOrder = 1786,    // destination, team, division
    kOpStoreDivisionWeaponOrder = 1787,    // destination, team, division
    kOpTeamsAreEnemies = 1788,             // team a, team b
    kOpRefreshOrderMenu = 1789,            // (the tactical window on top only)
    kOpGiveDivisionOrder = 1790,           // team, division (9: all), order
    kOpStoreTeamLeader = 1792,             // destination, team
    kOpSetTeamRelation = 1796,             // team a, team b, relation
    kOpStoreSceneBounds = 1799,            // position register min, position register max

    // Base set: an agent's fighting state, team record and division.
    kOpStoreAgentLifeSeconds = 1760,        // destination, agent
    kOpStoreAgentAttackerCount = 1761,      // destination, agent
    kOpSetAgentFreeFloating = 1762,         // agent, flag
    kOpStoreAgentAttackState = 1763,        // destination, agent
    kOpStoreAgentDefendState = 1764,        // destination, agent
    kOpStoreAgentTeamRecord = 1765,         // destination, agent
    kOpSetAgentTeamRecord = 1766,           // agent, team record
    kOpStoreAgentActionDirection = 1767,    // destination, agent
    kOpStoreAgentChannelAction = 1768,      // destination, agent, channel
    kOpAgentIsAttackingOrDefending = 1769,  // agent
    kOpStoreAgentClass = 1772,              // destination, agent
    kOpSetAgentItemAmount = 1776,           // agent, item kind, amount
    kOpSetAgentDivision = 1783,             // agent, division (0-8)

    // Base set: divisions' commanders and targets.
    kOpPlayerCommandsDivision = 1775,       // team, division
    kOpStoreDivisionFireOrder = 1784,       // destination, team, division
    kOpSetDivisionOrderTarget = 1791,       // team, division (outside 0-8: all), position register
    kOpMakeAgentTeamCommander = 1793,       // team, agent
    kOpSetDivisionTargetPoint = 1794,       // position register, team, division
    kOpMakePlayerDivisionCommander = 1795,  // team, division, keep others

    // Base set: the mission's rain, snow and fog.
    kOpSetPrecipitation = 1797,  // kind, strength (percent)
    kOpSetFog = 1798,            // distance, colour (ARGB, 0: keep the sky's)

    // Base set: items an agent carries.
    kOpRemoveAgentItem = 1774,  // agent, item kind, weapon slot (1-4)
    kOpGiveAgentItem = 1779,    // agent, item kind, weapon slot (1-4), modifier

    // Base set: scene prop instances.
    kOpStorePropCount = 1810,            // destination, kind
    kOpStorePropInstance = 1811,         // destination, kind, index
    kOpSetPropFullHitPoints = 1814,      // instance, hit points
    kOpStorePropHitPoints = 1815,        // destination, instance
    kOpStorePropFullHitPoints = 1816,    // destination, instance
    kOpStorePropTeam = 1817,             // destination, instance
    kOpSetPropTeam = 1818,               // instance, team
    kOpSetPropHitPoints = 1820,          // instance, hit points
    kOpIsLiveMissionObject = 1838,       // id
    kOpStorePropFrame = 1850,            // position register, instance
    kOpStorePropStartFrame = 1851,       // position register, instance
    kOpStorePropKind = 1853,             // destination, instance
    kOpSetPropFrame = 1855,              // instance, position register, local only
    kOpAnimatePropTo = 1860,             // instance, position register, hundredths of a second
    kOpStopPropAnimation = 1861,         // instance
    kOpPropIsAnimating = 1862,           // destination, instance
    kOpStorePropAnimationTarget = 1863,  // position register, instance
    kOpSetPropActive = 1864,             // instance, active
    kOpAnimatePropTurning = 1865,        // instance, position register, hundredths of a second, hundredths of a degree
    kOpRestorePropHitPoints = 1870,      // instance
    kOpDamageProp = 1877,                // instance, agent or -1, damage, run triggers
    kOpStorePropVisible = 1812,          // destination, instance
    kOpSetPropVisible = 1813,            // instance, visible
    kOpSetPropLifetime = 1819,           // instance, seconds (timed objects only)
    kOpClearPropTurn = 1866,             // instance
    kOpPropsCollide = 1880,              // instance a, instance b or -1 (any other prop) [, precise]

    // Base set: agents in the scene (their ground, sight, relations, slots and voice; the AI mesh; scripted shots).
    kOpAgentStandsOnProp = 1801,       // instance, agent
    kOpClearAgentRelations = 1802,     // agent
    kOpSetAgentRelation = 1803,        // agent a, agent b, relation (-1..1)
    kOpStoreAgentItemSlot = 1804,      // destination, agent, slot (0..7)
    kOpSetFaceGroupEnabled = 1805,     // AI-mesh face group, enable
    kOpAgentIsAlerted = 1806,          // agent
    kOpSetAgentAlerted = 1807,         // agent, flag
    kOpStopAgentVoice = 1808,          // agent
    kOpSetAttachedPropOffsetY = 1809,  // agent, offset, slot (0..3)
    kOpStoreAgentItemAmount = 1825,    // destination, agent, slot (0..9)
    kOpAgentSeesPosition = 1826,       // agent, position register
    kOpStoreQueuedAgentHit = 1827,     // destination, agent a, agent b, damage, item kind
    kOpLaunchMissile =
        1829,  // agent, position register, fixed-point speed, launcher, its modifier, missile, its modifier

    // Base set: scene prop effects (timer, fades, variations, scale, physics, sound, stuck missiles, particles).
    kOpResetPropTimer = 1800,            // instance, delay (hundredths of a second)
    kOpFadePropIn = 1822,                // instance, fixed-point seconds
    kOpFadePropOut = 1823,               // instance, fixed-point seconds
    kOpStorePropVariation = 1840,        // destination, instance
    kOpStorePropSecondVariation = 1841,  // destination, instance
    kOpStorePropScale = 1852,            // position register, instance
    kOpSetPropScale = 1854,              // instance, fixed-point x, y, z
    kOpSetPropMass = 1871,               // instance, position register (x mass, y friction)
    kOpSetPropLinearVelocity = 1872,     // instance, position register
    kOpSetPropAngularVelocity = 1873,    // instance, position register
    kOpPushProp = 1874,                  // instance, position register (the impulse)
    kOpPlayPropSound = 1881,             // instance, sound, flags
    kOpStopPropSound = 1882,             // instance
    kOpClearPropMissiles = 1885,         // instance
    kOpAddPropParticles = 1886,          // instance, particle system, position register
    kOpClearPropParticles = 1887,        // instance

    // Base set: items lying in the scene, division values, the site, group names and the kinds the mission start swaps.
    kOpStoreDivisionValue = 1828,       // destination, team, division
    kOpStoreSceneItemCount = 1830,      // destination, item kind
    kOpStoreSceneItem = 1831,           // destination, item kind, index
    kOpStoreDroppedItemCount = 1832,    // destination, item kind
    kOpStoreDroppedItem = 1833,         // destination, item kind, index
    kOpMissionSiteLacksFlag800 = 1834,  // -
    kOpSetGroupName = 1837,             // group (0..8), string
    kOpSetPropKind = 1889,              // instance, kind (mission start triggers only)
    kOpReplacePropKind = 1890,          // kind a, kind b (mission start triggers only)
    kOpReplaceSceneItems = 1891,        // item kind, prop kind (mission start triggers only)
    // Base set: the next mission a battle or mission request starts.
    kOpSetNextMissionScene = 1910,       // scene
    kOpSetNextMissionTemplate = 1911,    // mission template
    kOpSetNextMissionEntryPoint = 1912,  // entry point (0..127)
    // Base set: the colour and offset of the lights scripts make.
    kOpSetLightColor = 1950,    // red, green, blue (hundredths)
    kOpSetEffectOffset = 1955,  // x, y, z (hundredths)
    // Base set: what scripts place and spawn at the effect frame.
    kOpSetEffectFrame = 1970,           // position register
    kOpSpawnItem = 1971,                // item kind, modifier, prune delay (seconds)
    kOpSpawnTroop = 1972,               // troop
    kOpSpawnHorse = 1973,               // item kind, modifier
    kOpSpawnSceneProp = 1974,           // scene prop, variation
    kOpSpawnItemWithAmount = 1976,      // item kind, modifier, prune delay (seconds)
    kOpStoreAgentSlotAmmo = 1977,       // destination, agent, item slot (0..9)
    kOpAttachLight = 1960,              // flicker magnitude, flicker interval, radius (hundredths)
    kOpAttachEntityLight = 1961,        // flicker magnitude, flicker interval, radius (hundredths)
    kOpAttachParticleSystem = 1965,     // particle system
    kOpBurstParticles = 1969,           // particle system, position register, count
    kOpBurstLocalParticles = 1975,      // particle system, position register, count
    kOpSetLeaveBlock = 1906,            // value
    kOpCastSceneRay = 1900,             // destination, hit register, ray register, length (fixed point), flags
    kOpAddMeshesToTargetSet = 1964,     // mesh base name, first level, end level, vertex colour
    kOpSetTargetSetMaterial = 1978,     // material name, mesh index, first level, end level
    kOpAllowTalk = 1935,                // -
    kOpForbidTalk = 1936,               // -
    kOpAddReinforcements = 1930,        // entry (group), count
    kOpSetGroupEquipmentFlags = 1940,   // mission template, group, flags
    kOpClearGroupOverrides = 1941,      // mission template, group
    kOpAddGroupOverride = 1942,         // mission template, group, item kind
    kOpSetConversationEndTroop = 1920,  // troop
    kOpMissionGroupsAreSpawned = 1943,  // -
    kOpSetParticleEmission = 1968,      // particle system, emission count
    // Base set: what a tableau's script draws into the tableau being rendered.
    kOpSetTableauShadowPass = 1984,      // -
    kOpSetTableauBackground = 1985,      // ARGB
    kOpSetTableauAmbientLight = 1987,    // red, green, blue (fixed point)
    kOpSetTableauCameraFrame = 1988,     // position register
    kOpSetTableauCameraBox = 1989,       // perspective, width, height, near, far (fixed point)
    kOpAddTableauPointLight = 1990,      // position register, red, green, blue (fixed point)
    kOpAddTableauSunLight = 1991,        // position register, red, green, blue (fixed point)
    kOpAddTableauTroopFigure = 1995,     // troop, position register, animation, extra
    kOpAddTableauTableauMesh = 1980,     // tableau, key, position register, scale (fixed point)
    kOpSetTargetMeshSetTableau = 1981,   // tableau, key (trigger code -50)
    kOpSetTargetMeshTableau = 1982,      // tableau, key (trigger code -40)
    kOpSetTargetMeshOnlyTableau = 1983,  // tableau, key (trigger code -70)
    kOpSetTriggerAgentTableau = 1986,    // tableau, key
    kOpAddTableauMesh = 1992,            // mesh, position register, scale, alpha (fixed point)
    kOpAddTableauColouredMesh = 1993,    // mesh, position register, scale, alpha (fixed point), ARGB
    kOpAddTableauMapIcon = 1994,         // map icon, position register, scale (fixed point)
    kOpAddTableauHorseFigure = 1996,     // item kind, position register, animation
    kOpSetTableauItemMode = 1997,        // mode
    kOpClearTableauItems = 1998,         // -
    kOpAddTableauItem = 1999,            // item kind
    kOpAddTableauScaledMesh = 2000,      // mesh, position register, scale register, alpha (fixed point), ARGB
    // Base set: the mission's script camera, its second value and the screen tint.
    kOpSetScriptCameraMode = 2001,         // mode, duration (ms), ease
    kOpStoreScriptCameraValue2 = 2002,     // destination
    kOpSetScriptCameraValue2 = 2003,       // value (fixed point)
    kOpBlendScriptCameraValue2 = 2004,     // value (fixed point), duration (ms)
    kOpSetScriptCameraSecondFlag = 2006,   // on
    kOpSetScreenTint = 2008,               // ARGB
    kOpFadeScreenTint = 2009,              // ARGB, duration (ms)
    kOpStoreScriptCameraFrame = 2010,      // position register
    kOpSetScriptCameraFrame = 2011,        // position register
    kOpMoveScriptCamera = 2012,            // position register, duration (ms), ease
    kOpStoreScriptCameraFov = 2013,        // destination
    kOpSetScriptCameraFov = 2014,          // degrees
    kOpBlendScriptCameraFov = 2015,        // degrees, duration (ms), ease
    kOpMoveScriptCameraWithFov = 2016,     // position register, degrees, duration (ms), ease
    kOpSetScriptCameraLookAgent = 2017,    // agent, value
    kOpClearScriptCameraLookAgent = 2018,  // -
    kOpSetScriptCameraFollowAgent = 2019,  // agent

    // Base set: mission timers, team strength, sky and lighting, shader parameters.
    kOpStoreHighestActiveTeam = 2360,    // destination
    kOpStoreMissionTimerAMs = 2365,      // destination
    kOpStoreMissionTimerBMs = 2366,      // destination
    kOpStoreMissionTimerCMs = 2367,      // destination
    kOpStoreMissionTimerA = 2370,        // destination
    kOpStoreMissionTimerB = 2371,        // destination
    kOpStoreMissionTimerC = 2372,        // destination
    kOpResetMissionTimerA = 2375,        // -
    kOpResetMissionTimerB = 2376,        // -
    kOpResetMissionTimerC = 2377,        // -
    kOpSetAiEngageSwitch = 2379,         // on
    kOpStoreTeam1Strength = 2380,        // destination
    kOpStoreTeam0Strength = 2381,        // destination
    kOpStorePlayerSideStrength = 2383,   // destination
    kOpStoreOtherSideStrength = 2384,    // destination
    kOpStoreTeamStrength = 2385,         // destination, team
    kOpApplyPostEffect = 2386,           // post effect
    kOpSetRiverMud = 2387,               // -
    kOpShowTroopPriceTooltip = 2388,     // troop, position register, price
    kOpSetSkyboxOverrides = 2389,        // skybox, HDR skybox
    kOpSetSunColour = 2390,              // red, green, blue (fixed point)
    kOpSetAmbientColour = 2391,          // red, green, blue (fixed point)
    kOpSetGroundAmbientColour = 2392,    // red, green, blue (fixed point)
    kOpRebuildShadowMap = 2393,          // -
    kOpStoreSunColour = 2394,            // position register
    kOpStoreAmbientColour = 2395,        // position register
    kOpStoreGroundAmbientColour = 2396,  // position register
    kOpSetShaderInt = 2400,              // name, value
    kOpSetShaderFloat = 2401,            // name, value (fixed point)
    kOpSetShaderVector = 2402,           // name, x, y, z, w (fixed point)
    kOpSetShaderMatrix = 2403,           // name, twelve values (fixed point)

    // Base set: scene prop vertex animation and materials.
    kOpSetPropVertexAnimTime = 2610,        // instance, time
    kOpPlayPropVertexAnim = 2611,           // instance, from, to, duration (ms)
    kOpLoopPropVertexAnim = 2612,           // instance, from, to, duration (ms)
    kOpStorePropVertexAnimProgress = 2615,  // destination, instance
    kOpStorePropVertexAnimTime = 2616,      // destination, instance
    kOpSetPropMaterial = 2617,              // instance, mesh index, material name

    // Base set: item kind properties.
    kOpStoreItemWeight = 2700,  // destination, item kind
    kOpStoreItemPrice = 2701,
    kOpStoreItemDifficulty = 2702,
    kOpStoreItemHeadArmour = 2703,
    kOpStoreItemBodyArmour = 2704,
    kOpStoreItemLegArmour = 2705,
    kOpStoreItemHitPoints = 2706,
    kOpStoreItemWeaponLength = 2707,
    kOpStoreItemSpeedRating = 2708,
    kOpStoreItemMissileSpeed = 2709,
    kOpStoreItemMaxAmmo = 2710,
    kOpStoreItemLegArmourAgain = 2711,
    kOpStoreItemMissileSpeedScaled = 2712,
    kOpStoreItemLengthScaled = 2713,
    kOpStoreItemMissileSpeedAgain = 2714,
    kOpStoreItemSpeedRatingAgain = 2715,
    kOpStoreItemHeadArmourAgain = 2716,
    kOpStoreItemAbundance = 2717,
    kOpStoreItemThrustDamage = 2718,
    kOpStoreItemThrustDamageType = 2719,
    kOpStoreItemSwingDamage = 2720,
    kOpStoreItemSwingDamageType = 2721,
    kOpStoreItemThrustDamageAgain = 2722,
    kOpItemHasFlags = 2723,         // item kind, mask
    kOpItemHasCapabilities = 2724,  // item kind, mask
    kOpItemHasModifier = 2725,      // item kind, modifier
    kOpItemHasFaction = 2726,       // item kind, faction

    // Base set: face keys as hexadecimal text.
    kOpStorePlayerFaceKeys = 2747,  // string register, player
    kOpSetPlayerFaceKeys = 2748,    // player, string
    kOpStoreAgentFaceKeys = 2749,   // string register, agent
    kOpStoreTroopFaceKeys = 2750,   // string register, troop, which
    kOpSetTroopFaceKeys = 2751,     // troop, string, which
    kOpStoreFaceKeyHair = 2752,     // destination, string
    kOpSetFaceKeyHair = 2753,       // string register, value
    kOpStoreFaceKeyBeard = 2754,
    kOpSetFaceKeyBeard = 2755,
    kOpStoreFaceKeyFaceTexture = 2756,
    kOpSetFaceKeyFaceTexture = 2757,
    kOpStoreFaceKeyHairTexture = 2758,
    kOpSetFaceKeyHairTexture = 2759,
    kOpStoreFaceKeyHairColour = 2760,
    kOpSetFaceKeyHairColour = 2761,
    kOpStoreFaceKeyAge = 2762,
    kOpSetFaceKeyAge = 2763,
    kOpStoreFaceKeyValue6 = 2764,
    kOpSetFaceKeyValue6 = 2765,
    kOpStoreFaceKeyMorph = 2766,  // destination, string, morph
    kOpSetFaceKeyMorph = 2767,    // string register, morph, value

    // Base set: presentations (module-scripted screens) and their overlays.
    kOpQueuePresentation = 900,              // presentation (a pending screen)
    kOpSetMenuPresentation = 901,            // presentation (a game menu's opening block only)
    kOpSetPresentationDuration = 902,        // hundredths of a second
    kOpPresentationIsActive = 903,           // presentation
    kOpAddTextOverlay = 910,                 // destination, string, flags
    kOpAddMeshOverlay = 911,                 // destination, mesh
    kOpAddButtonOverlay = 912,               // destination, string, flags
    kOpAddImageButtonOverlay = 913,          // destination, normal mesh, pressed mesh
    kOpAddSliderOverlay = 914,               // destination, minimum, maximum
    kOpAddProgressBarOverlay = 915,          // destination, minimum, maximum
    kOpAddComboButtonOverlay = 916,          // destination
    kOpAddSimpleTextBoxOverlay = 917,        // destination
    kOpAddCheckBoxOverlay = 918,             // destination, normal mesh, pressed mesh
    kOpAddTextBoxOverlay = 919,              // destination
    kOpSetOverlayText = 920,                 // overlay, string
    kOpSetOverlayColour = 921,               // overlay, RGB
    kOpSetOverlayAlpha = 922,                // overlay, alpha
    kOpSetOverlayHighlightColour = 923,      // overlay, RGB
    kOpSetOverlayHighlightAlpha = 924,       // overlay, alpha
    kOpSetOverlaySize = 925,                 // overlay, position register
    kOpSetOverlayPosition = 926,             // overlay, position register
    kOpSetOverlayValue = 927,                // overlay, value
    kOpSetOverlayBounds = 928,               // overlay, minimum, maximum (fixed point)
    kOpSetOverlayAreaSize = 929,             // overlay, position register
    kOpSetOverlayMeshFrame = 930,            // overlay, position register
    kOpAddOverlayItem = 931,                 // overlay, string
    kOpAnimateOverlayColour = 932,           // overlay, milliseconds, RGB
    kOpAnimateOverlayAlpha = 933,            // overlay, milliseconds, alpha
    kOpAnimateOverlayHighlightColour = 934,  // overlay, milliseconds, RGB
    kOpAnimateOverlayHighlightAlpha = 935,   // overlay, milliseconds, alpha
    kOpAnimateOverlaySize = 936,             // overlay, milliseconds, position register
    kOpAnimateOverlayPosition = 937,         // overlay, milliseconds, position register
    kOpAddTableauImageButtonOverlay = 938,   // destination, mesh (-1: none), tableau, key
    kOpAddTableauMeshOverlay = 939,          // destination, mesh (-1: none), tableau, key
    kOpAddMediumButtonOverlay = 940,         // destination, string
    kOpAddInventoryButtonOverlay = 941,      // destination, string
    kOpAddNumberBoxOverlay = 942,            // destination, minimum, maximum
    kOpAddListBoxOverlay = 943,              // destination
    kOpAddItemMeshOverlay = 944,             // destination, item kind
    kOpSetContainerOverlay = 945,            // overlay (-1: the root)
    kOpStoreOverlayPosition = 946,           // position register, overlay
    kOpSetOverlayVisible = 947,              // overlay, shown
    kOpAddComboLabelOverlay = 948,           // destination
    kOpFocusOverlay = 949,                   // overlay
    kOpSetOverlayTooltip = 950,              // overlay, string
    kOpMoveOverlayToContainer = 951,         // overlay, container (-1: the root)
    kOpSetOverlayRenderOrder = 952,          // overlay, order (-99 .. 998)
    kOpSetOverlayMaterial = 956,             // overlay, string (material name)

    // Extension set: the constant.
    kOpExtensionFalse = 1004,

    // Extension set: 64-bit shifts, exclusive or and complement.
    kOpBitShiftRight = 2800,       // d, count (arithmetic)
    kOpBitStoreShiftRight = 2801,  // d, value, count
    kOpBitShiftRightLogical = 2802,
    kOpBitStoreShiftRightLogical = 2803,
    kOpBitShiftLeft = 2804,
    kOpBitStoreShiftLeft = 2805,
    kOpBitExclusiveOr = 2806,       // d, value
    kOpBitStoreExclusiveOr = 2807,  // d, a, b
    kOpBitComplement = 2808,        // d
    kOpBitStoreComplement = 2809,   // d, value

    // Extension set: registers by index, versions, the trigger code, time,
    // seeds, sleeps, script timers, the campaign clock and profiling.
    kOpStoreRegisterByIndex = 3000,          // d, register
    kOpSetRegisterByIndex = 3001,            // register, value
    kOpStoreVersion = 3002,                  // d, what (0 the extension, 1 the game)
    kOpStoreTriggerCode = 3014,              // d
    kOpStoreSystemTime = 3022,               // d, local
    kOpSleep = 3026,                         // milliseconds
    kOpStartScriptTimer = 3027,              // timer, application clock
    kOpStoreScriptTimerSeconds = 3028,       // d, timer
    kOpSeedRuntimeRandom = 3034,             // seed
    kOpStoreApplicationMilliseconds = 3035,  // d
    kOpStoreCampaignClock = 3037,            // d
    kOpSetCampaignClock = 3038,              // value
    kOpStartProfiling = 3040,
    kOpStopProfiling = 3041,
    kOpIsProfiling = 3042,
    kOpProfileMark = 3043,                  // name
    kOpSetTriggerTargetEntityField = 3018,  // value 0..5
    kOpBattleAimMarkerIsValid = 3023,       // -
    kOpStoreMapMousePoint = 3039,           // position register

    // Extension set: web requests, videos and URLs.
    kOpHttpGet = 3019,    // url, body, success script, failure script, raw, timeout seconds
    kOpPlayVideo = 3024,  // file, wait milliseconds
    kOpDeliverHttpResults = 3025,
    kOpOpenUrl = 3029,   // url
    kOpHttpPost = 3033,  // url, body, data, success script, failure script, raw, timeout seconds

    // Extension set: game menus and options added while the game runs.
    kOpAddMenu = 4800,         // d, text, mesh name, flags[, script[, argument]]
    kOpAddMenuItem = 4801,     // menu, text[, condition script[, consequence script[, argument]]]
    kOpClearMenuItems = 4802,  // menu
    kOpRemoveAddedMenus = 4803,

    // Extension set: slot tests on every kind of record, the player party,
    // a skill's flag, named screenshots and key releases.
    kOpItemKindSlotIsAbove = 3003,       // item kind, slot, value
    kOpPartyTemplateSlotIsAbove = 3004,  // party template, slot, value
    kOpTroopSlotIsAbove = 3005,          // troop, slot, value
    kOpFactionSlotIsAbove = 3006,        // faction, slot, value
    kOpQuestSlotIsAbove = 3007,          // quest, slot, value
    kOpSceneSlotIsAbove = 3008,          // scene, slot, value
    kOpPartySlotIsAbove = 3009,          // party, slot, value
    kOpPlayerSlotIsAbove = 3010,         // player, slot, value
    kOpTeamSlotIsAbove = 3011,           // team 0..7, slot, value
    kOpAgentSlotIsAbove = 3012,          // agent, slot, value
    kOpPropInstanceSlotIsAbove = 3013,   // scene prop instance, slot, value
    kOpSetPlayerParty = 3030,            // party
    kOpStorePlayerParty = 3031,          // d
    kOpSaveNamedScreenshot = 3032,       // format 0..3, file
    kOpSkillHasTestedFlag = 3036,        // skill
    kOpStoreGameKeyBinding = 3100,       // d, game key, binding, part
    kOpKeyIsReleased = 3101,             // key, always
    kOpGameKeyIsReleased = 3102,         // game key, always

    // Extension set: material shading and the module's files read again.
    kOpCopyMaterialShading = 4700,  // target material name, source material name
    kOpReloadItemKinds = 4701,      // rename, file
    kOpReloadTroops = 4702,         // rename, file
    kOpReloadParties = 4703,        // rename, file

    // Extension set: an overlay shown or hidden, a skin's value, bone masks.
    kOpStoreOverlayValue = 4900,           // d, overlay
    kOpStoreOverlayScrollPosition = 4903,  // d, overlay, vertical
    kOpSetOverlayScrollPosition = 4904,    // overlay, vertical, position (fixed point)
    kOpShowOrHideOverlay = 4905,           // overlay, on
    kOpSelectBattlePresentation = 4901,    // presentation
    kOpSetOverlayButtonFlags = 4902,       // overlay, hidden, flag
    kOpSetSkinValue = 5200,                // skin, value
    kOpSetSkeletonBoneMasks = 5201,        // skeleton name, bone 0..63, mode 0..3
    kOpClearSkeletonBoneMasks = 5202,      // skeleton name

    // Extension set: values a called script hands back.
    kOpSetScriptResults = 3015,        // values...
    kOpStoreScriptResultCount = 3016,  // d
    kOpStoreScriptResult = 3017,       // d, index 1..16

    // Extension set: the Mersenne-twister engine.
    kOpSeedRandomEngine = 3020,    // seed
    kOpStoreUniformRandom = 3021,  // d, low, end (exclusive)

    // Extension set: troop records and item kinds.
    kOpStoreTroopIntegerA = 3700,     // d, troop
    kOpSetTroopIntegerA = 3701,       // troop, value >= 0
    kOpStoreTroopIntegerB = 3702,     // d, troop
    kOpSetTroopIntegerB = 3703,       // troop, value >= 0
    kOpStoreTroopIntegerC = 3704,     // d, troop
    kOpSetTroopIntegerC = 3705,       // troop, value >= 0
    kOpTroopHasFlags = 3706,          // troop, mask (64-bit)
    kOpSetTroopSkillLevel = 3707,     // troop, skill, level
    kOpSetTroopAttribute = 3708,      // troop, attribute, value
    kOpSetTroopProficiency = 3709,    // troop, proficiency, value
    kOpSetItemThrustAmount = 3800,    // item, amount
    kOpSetItemThrustType = 3801,      // item, type
    kOpSetItemSwingAmount = 3802,     // item, amount
    kOpSetItemSwingType = 3803,       // item, type
    kOpSetItemHeadArmour = 3804,      // item, value
    kOpSetItemBodyArmour = 3805,      // item, value
    kOpSetItemLegArmour = 3806,       // item, value
    kOpSetItemSpeedRating = 3807,     // item, value
    kOpSetItemMissileSpeed = 3808,    // item, value
    kOpSetItemBloodParticles = 3809,  // item, first, second
    kOpSetItemBloodColour = 3810,     // item, colour
    kOpSetTriggerMeshColours = 3811,  // mesh, colour
    kOpAddTriggerMeshLevels = 3812,   // base name, material, first, count, colour
    kOpSetItemSkeleton = 3813,        // item, skeleton name

    // Extension set: dictionaries held by handle.
    kOpDictionaryCreate = 3200,         // d
    kOpDictionaryFree = 3201,           // dictionary
    kOpDictionaryLoadFile = 3202,       // dictionary, file name, load mode, format
    kOpDictionaryCopy = 3203,           // target, source, copy mode
    kOpDictionarySaveFile = 3204,       // dictionary, file name, format
    kOpDictionaryClear = 3205,          // dictionary
    kOpDictionaryIsEmpty = 3206,        // dictionary
    kOpDictionaryHasKey = 3207,         // dictionary, key
    kOpDictionaryStoreCount = 3208,     // d, dictionary
    kOpDictionaryDeleteFile = 3209,     // file name, format
    kOpDictionaryGetString = 3210,      // string register, dictionary, key [, default]
    kOpDictionaryStoreInt = 3211,       // d, dictionary, key [, default]
    kOpDictionarySetString = 3212,      // dictionary, key, value
    kOpDictionarySetInt = 3213,         // dictionary, key, value
    kOpDictionaryGetKey = 3214,         // string register, dictionary, index
    kOpDictionaryGetPosition = 3215,    // position register, dictionary, key [, default register]
    kOpDictionarySetPosition = 3216,    // dictionary, key, position register
    kOpDictionaryLoadJson = 3217,       // dictionary, file name, load mode
    kOpDictionarySaveJson = 3218,       // dictionary, file name
    kOpDictionaryImportUrlJson = 3219,  // dictionary, text, load mode
    kOpDictionaryExportUrlJson = 3220,  // string register, dictionary
    kOpDictionaryRemoveKey = 3221,      // dictionary, key
    kOpDictionaryDeleteJson = 3222,     // file name

    // Extension set: campaign party stacks.
    kOpStorePartyStackExperience = 3900,  // d, party, stack
    kOpStorePartyStackUpgradable = 3901,  // d, party, stack
    kOpPartyHasFlags = 3902,              // party, mask (64-bit)
    kOpHealPartyTroops = 3903,            // party, troop, count
    kOpSwapPartyStacks = 3904,            // party, stack a, stack b
    kOpUpgradePartyStack = 3905,          // party, stack, count, path
    kOpSetPartyStackUpgradable = 3906,    // party, stack, value

    // Extension set: position registers as vectors.
    kOpAimPosition = 4100,        // d, out register, from register, to register
    kOpAlignToGround = 4101,      // register, up, set height
    kOpStoreVectorLength = 4102,  // d, register
    kOpStoreDotProduct = 4103,    // d, register a, register b
    kOpCrossProduct = 4104,       // out register, register a, register b

    // Extension set: texts in string registers, on UTF-16 units unless noted.
    kOpTextEquals = 4200,                // a, b, nocase
    kOpTextContains = 4201,              // a, b, nocase
    kOpTextStartsWith = 4202,            // a, b, nocase
    kOpTextEndsWith = 4203,              // a, b, nocase
    kOpTextIsLetters = 4204,             // a [, index]
    kOpTextIsDigits = 4205,              // a [, index]
    kOpTextIsSpace = 4206,               // a [, index]
    kOpStoreTextLength = 4207,           // d, a
    kOpStoreTextFind = 4208,             // d, a, b [, start [, end]]
    kOpStoreTextFindLast = 4209,         // d, a, b [, start [, end]]
    kOpStoreTextUnit = 4210,             // d, a, index
    kOpStoreTextNumber = 4211,           // d, a, fixed
    kOpStoreTextCompare = 4212,          // d, a, b, nocase
    kOpStoreTextSplit = 4213,            // d, first register, text, separator, skip empty [, limit]
    kOpSortStringRegisters = 4214,       // first register, count, nocase, descending
    kOpTextToLower = 4215,               // register, a
    kOpTextToUpper = 4216,               // register, a
    kOpTextTrim = 4217,                  // register, a, side
    kOpTextReplace = 4218,               // register, a, old, new
    kOpTextMd5 = 4219,                   // register, a (bytes)
    kOpTextSubstring = 4220,             // register, a [, start [, length]]
    kOpTextReverse = 4221,               // register, a
    kOpJoinStringRegisters = 4222,       // register, first register, count [, separator]
    kOpTextSpacesToUnderscores = 4223,   // register, a
    kOpTextUnderscoresToSpaces = 4224,   // register, a
    kOpGetProfileName = 4225,            // register, profile
    kOpGetConfigValue = 4226,            // register, section, key (bytes)
    kOpGetJoinPasswordLevel3 = 4227,     // register
    kOpGetJoinPasswordLevel2 = 4228,     // register
    kOpGetOverlayText = 4229,            // register, overlay
    kOpGetPlayerAddress = 4230,          // register, player
    kOpGetGameVariable = 4231,           // register, key (bytes)
    kOpGetSkillName = 4232,              // register, skill
    kOpFormatFloatRegister = 4233,       // register, float register [, precision]
    kOpTextRemoveMarkupBrackets = 4234,  // register
    kOpGetItemKindId = 4235,             // register, item kind
    kOpTextIsInteger = 4236,             // a
    kOpGetProfileFaceKeys = 4237,        // register, profile
    kOpTextNoEffect = 4238,
    kOpGetItemKindMeshName = 4239,  // register, item kind
    kOpRegexMatches = 4240,         // text, pattern (bytes)
    kOpRegexOccurs = 4241,          // text, pattern (bytes)
    kOpRegexCollect = 4242,         // first register, text, pattern, limit (bytes)
    kOpRegexReplace = 4243,         // register, text, pattern, format (bytes)
    kOpTextUrlUnescape = 4244,      // register, a (bytes)
    kOpGetSkillDescription = 4245,  // register, skill

    // Extension set: presentation overlays.
    kOpSetOverlayItemText = 4906,  // overlay, item, string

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
    kOpFloatStoreFixedPoint = 4405,  // d, f
    kOpFloatCopy = 4406,             // f, g
    kOpFloatEqual = 4407,            // a, b
    kOpFloatGreater = 4408,
    kOpFloatLess = 4409,
    kOpFloatGreaterOrEqual = 4410,
    kOpFloatLessOrEqual = 4411,
    kOpFloatSubtract = 4412,  // f, a, b
    kOpFloatMultiply = 4413,
    kOpFloatDivide = 4414,
    kOpFloatMaximum = 4415,
    kOpFloatMinimum = 4416,
    kOpFloatClamp = 4417,       // f, x, bound, bound
    kOpFloatSquareRoot = 4418,  // f, x
    kOpFloatAbsolute = 4419,
    kOpFloatCeiling = 4420,
    kOpFloatFloor = 4421,
    kOpFloatExponential = 4422,
    kOpFloatPower = 4423,      // f, x, y
    kOpFloatLog10 = 4424,      // f, x
    kOpFloatLogarithm = 4425,  // f, x [, base]
    kOpFloatRemainder = 4426,  // f, x, y
    kOpFloatSine = 4427,       // f, x (radians)
    kOpFloatCosine = 4428,
    kOpFloatTangent = 4429,
    kOpFloatHyperbolicSine = 4430,
    kOpFloatHyperbolicCosine = 4431,
    kOpFloatHyperbolicTangent = 4432,
    kOpFloatArcSine = 4433,
    kOpFloatArcCosine = 4434,
    kOpFloatArcTangent = 4435,
    kOpFloatArcTangent2 = 4436,         // f, y, x
    kOpFloatEvaluateExpression = 4437,  // string
    kOpFloatAdd = 4438,                 // f, a, b

    // Extension set: a site's terrain and its terrain code; edit mode.
    kOpSetSiteFlags = 4500,         // site, flags
    kOpSetSiteWaterLevel = 4501,    // site, level (fixed point)
    kOpSetSiteBounds = 4502,        // site, min x, min y, max x, max y (fixed point)
    kOpSetSiteOuterTerrain = 4503,  // site, string
    kOpSetSiteTerrainSeed = 4504,   // site, value
    kOpSetSiteRiverSeed = 4505,     // site, value
    kOpSetSiteFloraSeed = 4506,     // site, value
    kOpSetSiteDeepWater = 4507,     // site, 0..1
    kOpSetSitePlaceRiver = 4508,    // site, 0..1
    kOpSetSiteDisableGrass = 4509,  // site, 0..2
    kOpSetSiteValley = 4510,        // site, 0..99 (negative keeps)
    kOpSetSiteHillHeight = 4511,    // site, 0..127 (negative keeps)
    kOpSetSiteRuggedness = 4512,    // site, 0..127
    kOpSetSiteVegetation = 4513,    // site, 0..99 (negative keeps)
    kOpSetSiteSize = 4514,          // site, size x, size y (0..1023 each)
    kOpSetSiteRegionType = 4515,    // site, 0..15
    kOpSetSitePolygonSize = 4516,   // site, 0..3
    kOpSetEditMode = 4606,          // on

    // Extension set: multidimensional arrays held by handle.
    kOpArrayCreate = 5000,               // d, kind, sizes...
    kOpArrayFree = 5001,                 // array
    kOpArrayCopy = 5002,                 // d, array
    kOpArraySave = 5003,                 // array, file name
    kOpArrayLoad = 5004,                 // d, file name
    kOpArrayDeleteFile = 5005,           // file name
    kOpArraySetElement = 5006,           // array, value, index path
    kOpArrayFill = 5007,                 // array, value
    kOpArrayGetElement = 5008,           // d or register, array, index path
    kOpArrayPush = 5009,                 // array, value or array
    kOpArrayPop = 5010,                  // d or register, array
    kOpArrayResize = 5011,               // array, dimension, size
    kOpArrayStoreDimensionSize = 5012,   // d, array, dimension
    kOpArrayStoreDimensionCount = 5013,  // d, array
    kOpArrayStoreKind = 5014,            // d, array
    kOpArraySort = 5015,                 // array, mode, key path
    kOpArraySortByScript = 5016,         // array, script, key path
    kOpArrayElementEqual = 5017,         // array, value, index path
    kOpArrayElementNotEqual = 5018,
    kOpArrayElementGreater = 5019,
    kOpArrayElementGreaterOrEqual = 5020,
    kOpArrayElementLess = 5021,
    kOpArrayElementLessOrEqual = 5022,

    // Extension set: the main Lua state's stack.
    kOpLuaStoreStackSize = 5100,  // d
    kOpLuaSetStackTop = 5101,     // n
    kOpLuaInsert = 5102,          // stack index
    kOpLuaRemove = 5103,          // stack index
    kOpLuaPop = 5104,             // n
    kOpLuaStoreInteger = 5105,    // d, stack index
    kOpLuaStoreString = 5106,     // string register, stack index
    kOpLuaStorePosition = 5107,   // position register, stack index
    kOpLuaPushInteger = 5108,     // value
    kOpLuaPushString = 5109,      // string
    kOpLuaPushPosition = 5110,    // position register
    kOpLuaStoreType = 5111,       // d, stack index
    kOpLuaCallFunction = 5112,    // dotted function name, argument count
    kOpLuaTrigger = 5113,         // registry reference, kind, trigger code
    kOpLuaIsTrue = 5114,          // stack index

    // Extension set: multiplayer players, join passwords, server options and flags.
    kOpSetPlayerSkin = 2900,                 // player, skin
    kOpDetachPlayerAgent = 2901,             // player
    kOpSetPlayerValue = 2902,                // player, value
    kOpSetPlayerDisplayName = 2903,          // player, string
    kOpBanPlayerForSeconds = 2904,           // player, seconds (64-bit)
    kOpStorePlayerScriptValue = 2905,        // d, player
    kOpStoreNetworkPlayerParty = 2906,       // d, player
    kOpSetNetworkPlayerParty = 2907,         // player, party or -1
    kOpSetAdministratorJoinPassword = 3500,  // string
    kOpSetPrivateJoinPassword = 3501,        // string
    kOpStoreServerNothing1 = 3502,           // d (-1)
    kOpStoreServerNothing2 = 3503,           // d (-1)
    kOpServerNoOperation1 = 3504,
    kOpStoreServerNothing3 = 3505,  // d (-1)
    kOpServerNoOperation2 = 3506,
    kOpServerNoOperation3 = 3507,
    kOpStoreMissionOptionA = 3508,   // d
    kOpSetMissionOptionA = 3509,     // on
    kOpStoreMissionOptionB = 3510,   // d
    kOpSetMissionOptionB = 3511,     // on
    kOpStoreServerListValue = 3512,  // d, index
    kOpServerNoOperation4 = 3513,
    kOpServerNoOperation5 = 3514,
    kOpSetUniqueIdText = 3515,     // unique id, string
    kOpRemoveUniqueIdText = 3516,  // unique id
    kOpClearUniqueIdTexts = 3517,
    kOpSetServerFlags = 3518,  // f0, f1, f2, f3, f4

    // Script operations on agents: the base set's trigger parameters and
    // agent values, agent state, equipment and AI orders, and the extension
    // set's agent operations.
    kOpStorePlayerAgent = 1700,            // d
    kOpStorePlayerKillTally = 1701,        // d, knocked out (0: killed)
    kOpAgentIsAlive = 1702,                // agent
    kOpAgentIsWounded = 1703,              // agent
    kOpAgentIsHuman = 1704,                // agent
    kOpStorePlayerFriendKillTally = 1705,  // d, knocked out
    kOpAgentIsAlly = 1706,                 // agent
    kOpAgentIsAi = 1707,                   // agent
    kOpAgentIsOnPlayerSide = 1708,         // agent
    kOpStoreAgentLookFrame = 1709,         // position register, agent
    kOpStoreAgentFrame = 1710,             // position register, agent
    kOpSetAgentFrame = 1711,               // agent, position register
    kOpAgentIdIsLive = 1712,               // agent id
    kOpSetAgentTargetAgent = 1713,         // agent, target agent
    kOpStoreAgentMount = 1714,             // d, agent
    kOpStoreAgentRider = 1715,             // d, agent
    kOpStoreAgentParty = 1716,             // d, agent
    kOpStoreAgentGroup = 1717,             // d, agent
    kOpStoreAgentTroop = 1718,             // d, agent
    kOpStoreAgentHorseItem = 1719,         // d, agent
    kOpStoreAgentHitPoints = 1720,         // d, agent, absolute
    kOpSetAgentHitPoints = 1721,           // agent, value, absolute
    kOpDealAgentHit = 1722,                // attacker, victim, damage, item kind
    kOpStoreAgentKillCount = 1723,         // d, agent, knocked out
    kOpStoreAgentPlayer = 1724,            // d, agent
    kOpSetAgentShieldProof = 1725,         // agent, flag
    kOpStoreAgentWieldedItem = 1726,       // d, agent, hand
    kOpStoreAgentAmmo = 1727,              // d, agent, wielded only
    kOpRefillAgentAmmo = 1728,             // agent
    kOpAgentHasItem = 1729,                // agent, item kind
    kOpSetAgentScriptedTarget = 1730,      // agent, position register, snap, keep
    kOpStoreAgentScriptedTarget = 1731,    // position register, agent
    kOpClearAgentTargetAgent = 1732,       // agent
    kOpSetAgentNoDeath = 1733,             // agent, flag
    kOpSetAgentRidingSpeed = 1734,         // agent, percent
    kOpClearAgentScriptedTarget = 1735,    // agent
    kOpSetAgentSpeedLimit = 1736,          // agent, km/h
    kOpSetAgentMovementWord = 1737,        // agent, value
    kOpStoreAgentBehavior = 1738,          // d, agent
    kOpStoreAgentCombatState = 1739,       // d, agent
    kOpSetAgentAction = 1740,              // agent, action, channel
    kOpSetAgentStandAction = 1741,         // agent, action
    kOpSetAgentWalkAction = 1742,          // agent, action
    kOpSetAgentActionProgress = 1743,      // agent, progress (fixed point), channel
    kOpSetAgentTargetPoint = 1744,         // agent, position register
    kOpSetAgentAttack = 1745,              // agent, direction, hold
    kOpSetAgentDefence = 1746,             // agent, direction, milliseconds
    kOpSetAgentWieldedItem = 1747,         // agent, item kind or -1
    kOpSetAgentScriptedTargetHeld = 1748,  // agent, position register, snap, keep
    kOpMakeAgentLeave = 1749,              // agent
    kOpPlayAgentVoice = 1750,              // agent, sound
    kOpMakeAgentRunAway = 1751,            // agent, position register
    kOpMakeAgentChooseBehavior = 1752,     // agent
    kOpSetAgentMovementCap = 1753,         // agent, value
    kOpSetAgentMayJump = 1754,             // agent, flag
    kOpKillAgent = 1755,                   // agent
    kOpStoreAgentAttachedProp = 1756,      // d, agent, slot
    kOpAttachPropToAgent = 1757,           // agent, instance or -1, slot, bone, orient
    kOpSetAttachedPropOffsetX = 1758,      // agent, centimetres, slot
    kOpSetAttachedPropOffsetZ = 1759,      // agent, centimetres, slot
    kOpStoreAgentDamageFactor = 2065,      // d, agent (percent)
    kOpStoreAgentAccuracyFactor = 2066,
    kOpStoreAgentSpeedFactor = 2067,
    kOpStoreAgentReloadFactor = 2068,
    kOpStoreAgentUseTimeFactor = 2069,
    kOpStoreTriggerParam = 2070,   // d, parameter 1..16
    kOpStoreTriggerParam1 = 2071,  // d
    kOpStoreTriggerParam2 = 2072,
    kOpStoreTriggerParam3 = 2073,
    kOpSetTriggerResult = 2075,        // value
    kOpStoreAgentBoneFrame = 2076,     // position register, agent, bone, global
    kOpSetAgentMovementFlag = 2077,    // agent, flag
    kOpStoreAgentTargetAgent = 2080,   // d, agent
    kOpStoreAgentCombatTarget = 2081,  // d, agent
    kOpStoreAgentLookValue = 2082,     // d, agent
    kOpSetAgentCombatFlag = 2083,      // agent, flag
    kOpSetAgentMaxHitPoints = 2090,    // agent, value, absolute
    kOpSetAgentDamageFactor = 2091,    // agent, percent 0..1000
    kOpSetAgentAccuracyFactor = 2092,
    kOpSetAgentSpeedFactor = 2093,
    kOpSetAgentReloadFactor = 2094,
    kOpSetAgentUseTimeFactor = 2095,
    kOpSetAgentEntityFlag = 2096,          // agent, flag
    kOpStoreAgentCrouching = 2097,         // d, agent
    kOpSetAgentCrouching = 2098,           // agent, flag
    kOpSetAgentSpareFactor = 2099,         // agent, percent 0..1000
    kOpStoreNearbyAgentCount = 2670,       // d, agent
    kOpStoreNearbyAgent = 2671,            // d, agent, index
    kOpStoreHorseModifier = 3300,          // d, agent
    kOpStoreItemSlotModifier = 3301,       // d, agent, slot
    kOpStoreChannelProgress = 3302,        // d, agent, channel
    kOpStoreAgentPartyMember = 3303,       // d, agent
    kOpStoreAgentGroundProp = 3304,        // d, agent
    kOpSetItemSlotAmmo = 3305,             // agent, slot, count
    kOpStoreItemSlotAmount = 3306,         // d, agent, slot
    kOpSetItemSlotHitPoints = 3307,        // agent, slot, hit points
    kOpStoreWieldedSlot = 3308,            // d, agent, hand
    kOpStoreAgentScale = 3309,             // d, agent (fixed point)
    kOpSetAgentEntityField = 3310,         // agent, value 0..5
    kOpStoreItemSlotData = 3311,           // d, agent, slot
    kOpStoreAiTargetFrame = 3312,          // position register, agent
    kOpSetAgentMount = 3313,               // agent, mount
    kOpSetAgentBehavior = 3314,            // agent, behaviour, seconds
    kOpPushAgent = 3315,                   // agent, position register, seconds (fixed point)
    kOpSetItemSlotModifier = 3316,         // agent, slot, modifier
    kOpSetAgentMeshAnimTime = 3317,        // agent, mesh slot, time
    kOpSetAgentMeshVisible = 3318,         // agent, mesh slot, visible
    kOpCopyAgentAction = 3319,             // agent, action, source
    kOpStoreAgentActionSource = 3320,      // d, agent, action
    kOpResetAgentActions = 3321,           // agent
    kOpClearAgentChannel = 3322,           // agent, channel
    kOpStoreSpareFactor = 3323,            // d, agent
    kOpDelayAgentAttacks = 3324,           // agent, milliseconds
    kOpStartAgentMeshAnim = 3325,          // agent, mesh slot, from, to, milliseconds
    kOpLoopAgentMeshAnim = 3326,           // agent, mesh slot, from, to, milliseconds
    kOpStoreAgentMeshAnimProgress = 3327,  // d, agent, mesh slot
    kOpStoreAgentMeshAnimTime = 3328,      // d, agent, mesh slot
    kOpSetAgentSoundOverride = 3329,       // agent, index 0..4, sound or -1
    kOpStoreDecayingMovement = 3330,       // d, agent (fixed point)
    kOpStoreForwardSpeed = 3331,           // d, agent
    kOpSetForwardSpeed = 3332,             // agent, speed
    kOpStoreLookAheadPoint = 3333,         // position register, agent
    kOpStoreAgentNavGroup = 3334,          // d, agent
    kOpSetMovementFactor = 3335,           // agent, value (fixed point)
    kOpStoreMovementFactor = 3336,         // d, agent (fixed point)
    kOpMakeAgentJump = 3337,               // agent
    kOpSetDroppedItemPruneTime = 3338,     // agent, seconds
    kOpSetMissilePruneTime = 3339,         // agent, seconds
    kOpSetActionSpeedFactor = 3340,        // agent, percent 0..1000
    kOpStoreActionSpeedFactor = 3341,      // d, agent
    kOpSetHeadBoneChoice = 3342,           // agent, on
    kOpSetAgentExtraFlag1 = 3343,          // agent, on
    kOpSetAgentExtraFlag2 = 3344,          // agent, on
    kOpFadeInAgent = 3345,                 // agent, seconds (fixed point)
    kOpFadeOutAgent = 3346,                // agent, seconds (fixed point)
    // Script messages between server and clients, chat as a player, the profiles and the join.
    kOpSendChatToPlayer = 3400,           // target player, sender player, string, to all
    kOpSendScriptMessageToPlayer = 3401,  // player, message id 0..255, message register
    kOpSendScriptMessageToServer = 3402,  // message id 0..255, message register
    kOpStoreSelectedProfile = 3403,       // d
    kOpStoreProfileCount = 3404,          // d
    kOpStartScriptMessage = 3405,         // message register
    kOpAppendMessageString = 3406,        // message register, string
    kOpAppendMessageInteger = 3407,       // message register, value, [bits 1..32]
    kOpAppendMessagePosition = 3408,      // message register, position register, precise
    kOpAppendMessagePoint = 3409,         // message register, position register, precise
    kOpReadMessageString = 3410,          // string register
    kOpStoreMessageInteger = 3411,        // d, bits (0: 32)
    kOpReadMessagePosition = 3412,        // position register, precise
    kOpReadMessagePoint = 3413,           // position register, precise
    kOpStoreProfileSkin = 3414,           // d
    kOpRequestServerJoin = 3415,          // address, password, [option]
    kOpIsNetworkedCampaign = 3416,        // (the campaign client and server modes)
    // Battle settings, missiles and the entry points' cursors.
    kOpStoreMissionTemplate = 3600,      // d
    kOpSetMissionSwitch = 3601,          // index 0..10, on
    kOpSetAllyCollisionProgress = 3602,  // min, max (percent 0..100)
    kOpRemoveTargetParticles = 3603,     // [kind or -1]
    kOpStoreBattleWindowValue = 3604,    // d
    kOpSetPropEntityField = 3605,        // instance, value 0..5
    kOpSetPropScriptValue1 = 3606,       // instance, value
    kOpSetPropScriptValue2 = 3607,       // instance, value
    kOpSetCampaignCheatSwitch = 3608,    // on (cheat mode only)
    kOpStoreMissilePathFrame = 3609,     // position register, point 0..499, missile
    kOpStoreMissionFloatValue = 3610,    // d (fixed point)
    kOpEndTriggerAgentMissiles = 3611,   // (inside a missile's contact trigger only)
    kOpIsLiveMissile = 3612,             // missile
    kOpStoreMissileFrame = 3613,         // position register, missile
    kOpSetPropCollisionProgress = 3614,  // direction 0..3, min, max (percent 0..100)
    kOpStoreCameraFrame = 3615,          // position register
    kOpRemovePropParticles = 3616,       // instance [, kind or -1]
    kOpFreePropMeshBuffers = 3617,       // instance
    kOpStorePropSoundProgress = 3618,    // d, instance
    kOpSetHorseFriendlyFire = 3619,      // on
    kOpCastRayAtAgents = 3620,           // d, hit position register, ray position register, length (fixed point)
    kOpMoveNavFaceGroup = 3621,          // group, position register
    kOpSetShowCrosshair = 3622,          // on
    kOpAdvanceEntryPoint = 3623,         // entry 0..127
};

// The block-structure statements that open a loop; a try_end closes each.
inline constexpr Opcode kLoopOpeners[] = {
    kOpLoopCountUp,       kOpLoopCountDown, kOpLoopParties,        kOpLoopAgents,
    kOpLoopPropInstances, kOpLoopPlayers,   kOpLoopDictionaryKeys,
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

}  // namespace zyn::script
