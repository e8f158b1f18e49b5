/*
 * Holds the fixed table that translates module.ini option keys into configuration sections and
 * keys, together with a lookup by key. apply_option in module_ini.cpp asks for a row, converts the
 * text after '=' as the row's kind demands, and stores it under the row's section and key. The
 * table is constant, so lookups share no changing state and need no set-up or order of calls. A
 * key without a row gives null, which sends the caller on to the keys with rules of their own.
 */
#include "windows/loading/module_ini_options.h"

#include <cstring>

namespace zyn::windows {

namespace {

// These short names keep each table row on one line, and the unnamed namespace keeps them out of
// other files. The kind decides which conversion apply_option uses; this one sends the text
// through parse_config_float and stores it without any range check.
constexpr ModuleIniOptionKind F = ModuleIniOptionKind::Float;
// Whole numbers go through parse_config_int. For example, "battle_size_max = 200" stores 200 as
// iBattleSizeMax in the Battle section.
constexpr ModuleIniOptionKind I = ModuleIniOptionKind::Int;
// Booleans are also read as a whole number, and any value other than 0 counts as true: "can_crouch
// = 1" and "can_crouch = 2" both store true, "can_crouch = 0" stores false.
constexpr ModuleIniOptionKind B = ModuleIniOptionKind::Bool;
// Strings are stored as they stand after trimming. The value starts after the first '=', so
// further '=' characters survive, but a '#' has already cut off the rest of the line during
// cleaning.
constexpr ModuleIniOptionKind S = ModuleIniOptionKind::String;

// To add an option that is a plain copy of one value, add a row here; no other code has to change.
// The kind must agree with the type under which the setting is stored, which the first letter of
// config_key shows in these rows: f, i, b or s. A key that needs clamping, inverting or several
// targets belongs in apply_option instead, and must not have a row here, because the table is
// consulted first and would hide that branch. Two spellings may share one setting, as with
// "treshold" and "threshold"; if a module gives both, the later line decides.
constexpr ModuleIniOption kOptions[] = {
    // [Battle] floats
    {"armor_soak_factor_against_cut", "Battle", "fCutSoakFactor", F},
    {"armor_soak_factor_against_pierce", "Battle", "fPierceSoakFactor", F},
    {"armor_soak_factor_against_blunt", "Battle", "fBluntSoakFactor", F},
    {"armor_reduction_factor_against_cut", "Battle", "fCutReduceFactor", F},
    {"armor_reduction_factor_against_pierce", "Battle", "fPierceReduceFactor", F},
    {"armor_reduction_factor_against_blunt", "Battle", "fBluntReduceFactor", F},
    {"damage_interrupt_attack_treshold", "Battle", "fInterruptThreshold", F},
    {"damage_interrupt_attack_threshold", "Battle", "fInterruptThreshold", F},
    {"damage_interrupt_attack_threshold_mp", "Battle", "fInterruptThresholdMultiplayer", F},
    {"horse_charge_damage_multiplier", "Battle", "fHorseChargeDamageMultiplier", F},
    {"couched_lance_damage_multiplier", "Battle", "fCouchedLanceDamageMultiplier", F},
    {"fall_damage_multiplier", "Battle", "fFallDamageMultiplier", F},
    {"shield_penetration_offset", "Battle", "fShieldPenetrationOffset", F},
    {"shield_penetration_factor", "Battle", "fShieldPenetrationFactor", F},
    {"blood_multiplier", "Battle", "fBloodMultiplier", F},
    {"air_friction_arrow", "Battle", "fAirFrictionArrow", F},
    {"air_friction_bullet", "Battle", "fAirFrictionBullet", F},
    {"extra_penetration_factor_soak", "Battle", "fExtraSoakFactor", F},
    {"extra_penetration_factor_reduction", "Battle", "fExtraReduceFactor", F},
    {"crush_through_threshold", "Battle", "fCrushthroughThreshold", F},
    {"crush_through_treshold", "Battle", "fCrushthroughThreshold", F},
    {"lance_pike_effect_speed", "Battle", "fLancePikeEffectSpeed", F},
    {"far_plane_distance", "Battle", "fFarPlaneDistance", F},
    {"brace_rotation_limit", "Battle", "fBraceRotationLimit", F},
    // [Battle] integers
    {"battle_size_min", "Battle", "iBattleSizeMin", I},
    {"battle_size_max", "Battle", "iBattleSizeMax", I},
    {"meek_modifier_speed_bonus", "Battle", "iMeekModifierSpeedBonus", I},
    {"timid_modifier_speed_bonus", "Battle", "iTimidModifierSpeedBonus", I},
    // [Battle] booleans
    {"multiplayer_walk_enabled", "Battle", "bMultiplayerWalkEnabled", B},
    {"show_multiplayer_gold", "Battle", "bShowMultiplayerGold", B},
    {"can_crouch", "Battle", "bCanCrouch", B},
    {"can_objects_make_sound", "Battle", "bCanObjectsMakeSound", B},
    {"disable_zoom", "Battle", "bDisableZoom", B},
    {"use_crossbow_as_firearm", "Battle", "bUseCrossbowAsFirearm", B},
    {"can_reload_while_moving", "Battle", "bCanReloadWhileMoving", B},
    {"can_run_faster_with_skills", "Battle", "bCanRunFasterWithSkills", B},
    {"use_phased_reload", "Battle", "bUsePhasedReload", B},
    {"horses_try_running_away", "Battle", "bHorsesTryRunningAway", B},
    {"horses_rear_with_attack", "Battle", "bHorsesRearWithAttack", B},
    {"sync_ragdoll_effects", "Battle", "bSyncRagdollEffects", B},
    {"can_adjust_camera_distance", "Battle", "bCanAdjustCameraDistance", B},
    {"restrict_attacks_more_in_multiplayer", "Battle", "bRestrictAttacksMoreInMultiplayer", B},
    {"no_friendly_fire_for_bots", "Battle", "bNoFriendlyFireForBots", B},
    {"can_use_scene_props_in_single_player", "Battle", "bCanUseScenePropsInSinglePlayer", B},
    {"sync_block_directions", "Battle", "bSyncBlockDirections", B},
    {"shorter_pistol_aiming", "Battle", "bShorterPistolAiming", B},
    {"apply_all_ammo_damage_modifiers", "Battle", "bApplyAllAmmoDamageModifiers", B},
    {"ground_weapon_collision", "Battle", "bWeaponsCollideWithGround", B},
    {"use_missile_damage_type", "Battle", "bUseMissileDamageType", B},
    // [BattleAi] booleans
    {"use_advanced_formation", "BattleAi", "bUseAdvancedFormation", B},
    {"consider_weapon_length_for_weapon_quality", "BattleAi", "bConsiderWeaponLengthForWeaponQuality", B},
    {"ai_decide_direction_according_to_damage", "BattleAi", "bAiDecideDirectionAccordingToDamage", B},
    // [Campaign] floats
    {"time_multiplier", "Campaign", "fTimeMultiplier", F},
    {"seeing_range", "Campaign", "fSpottingMultiplier", F},
    {"track_spotting_multiplier", "Campaign", "fTrackSpottingMultiplier", F},
    {"player_xp_multiplier", "Campaign", "fPlayerExperienceMultiplier", F},
    {"hero_xp_multiplier", "Campaign", "fHeroExperienceMultiplier", F},
    {"regulars_xp_multiplier", "Campaign", "fRegularExperienceMultiplier", F},
    {"hero_wounded_threshold", "Campaign", "fHeroWoundedThreshold", F},
    {"hero_wounded_treshold", "Campaign", "fHeroWoundedThreshold", F},
    {"player_wounded_threshold", "Campaign", "fPlayerWoundedThreshold", F},
    {"player_wounded_treshold", "Campaign", "fPlayerWoundedThreshold", F},
    {"map_sea_direction", "Campaign", "fMapSeaDirection", F},
    {"map_sea_wave_rotation", "Campaign", "fMapSeaWaveRotation", F},
    {"map_river_direction", "Campaign", "fMapRiverDirection", F},
    {"map_max_distance", "Campaign", "fMapCameraMaxZoom", F},
    {"skill_points_per_level", "Campaign", "fSkillPointsPerLevel", F},
    {"attribute_points_per_level", "Campaign", "fAttributePointsPerLevel", F},
    {"weapon_points_per_level", "Campaign", "fWeaponPointsPerLevel", F},
    {"level_boundary_multiplier", "Campaign", "fLevelBoundaryMultiplier", F},
    // [Campaign] integers
    {"skill_leadership_bonus", "Campaign", "iLeadershipSkillBonus", I},
    {"skill_prisoner_management_bonus", "Campaign", "iPrisonerManagementSkillBonus", I},
    {"base_companion_limit", "Campaign", "iBaseCompanionLimit", I},
    {"attribute_required_per_skill_level", "Campaign", "iAttributeRequiredPerSkillLevel", I},
    {"disable_disband_on_terrain_type", "Campaign", "iDisableDisbandOnTerrainType", I},
    // [Campaign] booleans
    {"show_faction_color", "Campaign", "bShowFactionColor", B},
    {"show_party_ids_instead_of_names", "Campaign", "bShowPartyIdsInsteadOfNames", B},
    {"auto_create_note_indices", "Campaign", "bAutoCreateNoteIndices", B},
    {"dont_load_regular_troop_inventories", "Campaign", "bDontLoadRegularTroopInventories", B},
    {"show_troop_upgrades_button", "Campaign", "bShowTroopUpgradesButton", B},
    {"auto_compute_party_radius", "Campaign", "bAutoComputePartyRadius", B},
    {"disable_force_leaving_conversations", "Campaign", "bDisableForceLeavingConversations", B},
    // [CampaignAi] booleans
    {"use_strict_pathfinding_for_ships", "CampaignAi", "bUseStrictPathfindingForShips", B},
    // [FaceGenerator]
    {"num_skins_for_multiplayer_profile", "FaceGenerator", "iNumSkinsForMultiplayerProfile", I},
    {"limit_hair_colors", "FaceGenerator", "bLimitHairColors", B},
    {"has_accessories_for_female", "FaceGenerator", "bHasAccessoriesForFemale", B},
    {"more_skins_support_for_multiplayer_profile", "FaceGenerator", "bMoreSkinsSupportForMultiplayerProfile", B},
    // [General]
    {"num_hints", "General", "iNumHints", I},
    {"screenshot_format", "General", "iScreenshotFormat", I},
    {"display_wp_one_handed", "General", "bHasOneHanded", B},
    {"display_wp_two_handed", "General", "bHasTwoHanded", B},
    {"display_wp_polearms", "General", "bHasPolearms", B},
    {"display_wp_archery", "General", "bHasArchery", B},
    {"display_wp_crossbows", "General", "bHasCrossbows", B},
    {"display_wp_throwing", "General", "bHasThrowing", B},
    {"display_wp_firearms", "General", "bHasFirearms", B},
    {"has_tutorial", "General", "bHasTutorial", B},
    {"has_single_player", "General", "bHasSingleplayer", B},
    {"has_multiplayer", "General", "bHasMultiplayer", B},
    {"has_custom_battle", "General", "bHasCustomBattle", B},
    {"use_case_insensitive_mesh_searches", "General", "bUseCaseInsensitiveMeshSearches", B},
    {"module_download_url", "General", "sModuleDownloadUrl", S},
    // Single keys of other sections
    {"use_bordered_shadow_sampler", "Graphics", "bUseBorderedShadowSampler", B},
    {"maximum_number_of_notification_messages", "Messages", "iMaxNumNotificationMessages", I},
    {"has_forced_particles", "ParticleSystems", "bHasForcedParticles", B},
    {"disable_moveable_flag_optimization", "Physics", "bAllBodiesAreMoveable", B},
    {"use_scene_unloading", "Scene", "bUseSceneUnloading", B},
    {"hide_other_mod_servers", "ServerList", "bHideOtherModServers", B},
    // [ItemRequirement]: difficulty_attribute_itp_type_<t> and difficulty_skill_itp_type_<t>
    {"difficulty_attribute_itp_type_horse", "ItemRequirement", "iAttributeHorse", I},
    {"difficulty_skill_itp_type_horse", "ItemRequirement", "iSkillHorse", I},
    {"difficulty_attribute_itp_type_one_handed", "ItemRequirement", "iAttributeOneHanded", I},
    {"difficulty_skill_itp_type_one_handed", "ItemRequirement", "iSkillOneHanded", I},
    {"difficulty_attribute_itp_type_two_handed", "ItemRequirement", "iAttributeTwoHanded", I},
    {"difficulty_skill_itp_type_two_handed", "ItemRequirement", "iSkillTwoHanded", I},
    {"difficulty_attribute_itp_type_polearm", "ItemRequirement", "iAttributePolearm", I},
    {"difficulty_skill_itp_type_polearm", "ItemRequirement", "iSkillPolearm", I},
    {"difficulty_attribute_itp_type_shield", "ItemRequirement", "iAttributeShield", I},
    {"difficulty_skill_itp_type_shield", "ItemRequirement", "iSkillShield", I},
    {"difficulty_attribute_itp_type_bow", "ItemRequirement", "iAttributeBow", I},
    {"difficulty_skill_itp_type_bow", "ItemRequirement", "iSkillBow", I},
    {"difficulty_attribute_itp_type_crossbow", "ItemRequirement", "iAttributeCrossbow", I},
    {"difficulty_skill_itp_type_crossbow", "ItemRequirement", "iSkillCrossbow", I},
    {"difficulty_attribute_itp_type_thrown", "ItemRequirement", "iAttributeThrown", I},
    {"difficulty_skill_itp_type_thrown", "ItemRequirement", "iSkillThrown", I},
    {"difficulty_attribute_itp_type_head_armor", "ItemRequirement", "iAttributeHeadArmor", I},
    {"difficulty_skill_itp_type_head_armor", "ItemRequirement", "iSkillHeadArmor", I},
    {"difficulty_attribute_itp_type_body_armor", "ItemRequirement", "iAttributeBodyArmor", I},
    {"difficulty_skill_itp_type_body_armor", "ItemRequirement", "iSkillBodyArmor", I},
    {"difficulty_attribute_itp_type_foot_armor", "ItemRequirement", "iAttributeFootArmor", I},
    {"difficulty_skill_itp_type_foot_armor", "ItemRequirement", "iSkillFootArmor", I},
    {"difficulty_attribute_itp_type_hand_armor", "ItemRequirement", "iAttributeHandArmor", I},
    {"difficulty_skill_itp_type_hand_armor", "ItemRequirement", "iSkillHandArmor", I},
    {"difficulty_attribute_itp_type_pistol", "ItemRequirement", "iAttributePistol", I},
    {"difficulty_skill_itp_type_pistol", "ItemRequirement", "iSkillPistol", I},
    {"difficulty_attribute_itp_type_musket", "ItemRequirement", "iAttributeMusket", I},
    {"difficulty_skill_itp_type_musket", "ItemRequirement", "iSkillMusket", I},
};

}  // namespace

// The key has to be a valid, null-terminated string, already trimmed, as split_module_ini_line
// leaves it. The returned pointer refers to the constant table, so it stays valid for the whole
// run and the caller must not free it. Keys handled directly by apply_module_ini_line, such as
// module_version, are caught before this lookup, so a row for one of them would have no effect.
const ModuleIniOption* find_module_ini_option(const char* ini_key)
{
    // A plain scan from the top returns the first match. No key occurs twice in the table, so the
    // order of the rows doesn't affect the result and they can be grouped by section for reading.
    // An unknown key costs one comparison per row, and the search runs once for each option line.
    for (const ModuleIniOption& option : kOptions) {
        // The whole key must match, including case. "Can_Crouch" finds nothing, and
        // "damage_interrupt_attack_threshold" doesn't stop at the row ending in "_mp" or the other
        // way round, though one is the beginning of the other.
        if (std::strcmp(option.ini_key, ini_key) == 0)
            return &option;
    }
    // Null is an ordinary answer and not an error: apply_option goes on to its own keys, such as
    // mission_object_prune_time, and then to the map vector pairs.
    return nullptr;
}

// The table has no closing row to mark its end, so the pointer is only usable together with the
// count. Valid indices run from 0 to count - 1.
const ModuleIniOption* module_ini_options(int32_t& count)
{
    // Dividing the size of the array by that of one row keeps the count right when rows are added.
    // In a 64-bit build a row is three 8-byte pointers and a one-byte kind, padded to 32 bytes, so
    // three rows would give 96 / 32 = 3. This works only on the array itself; on a pointer, sizeof
    // would give the pointer's size.
    count = static_cast<int32_t>(sizeof(kOptions) / sizeof(kOptions[0]));
    // The array turns into a pointer to its first row, so nothing is copied and the caller reads
    // the same rows that find_module_ini_option searches.
    return kOptions;
}

}  // namespace zyn::windows
