/*
 * Supplies the fixed table of engine sound names and the relay distance each index starts with.
 * The two halves are tied together only by index: a position in the table is the sound's identity,
 * and the kSnd constants in the header are such positions written out by hand.
 */
#include "sound/engine_sounds.h"

namespace zyn::sound {

// Order matters here. With three names to a row, the entry at zero-based row r and column c has
// index 3r + c: "snd_rain" ends row 2, giving 8 as in kSndRain, and "snd_battle" opens row 33,
// giving 99 as in kSndBattle. Inserting or removing a name in the middle shifts all later ones, so
// the constants behind it must move too. A name added at the end needs a larger kEngineSoundCount;
// too few names would still compile and leave null pointers at the tail.
const char* const kEngineSoundNames[kEngineSoundCount] = {
    "snd_click", "snd_gong", "snd_quest_taken",
    "snd_quest_completed", "snd_quest_succeeded", "snd_quest_concluded",
    "snd_quest_failed", "snd_quest_cancelled", "snd_rain",
    "snd_money_paid", "snd_money_received", "snd_sword_clash_1",
    "snd_sword_clash_2", "snd_sword_clash_3", "snd_sword_swing",
    "snd_footstep_grass", "snd_footstep_wood", "snd_footstep_water",
    "snd_footstep_horse", "snd_footstep_horse_1b", "snd_footstep_horse_1f",
    "snd_footstep_horse_2b", "snd_footstep_horse_2f", "snd_footstep_horse_3b",
    "snd_footstep_horse_3f", "snd_footstep_horse_4b", "snd_footstep_horse_4f",
    "snd_footstep_horse_5b", "snd_footstep_horse_5f", "snd_jump_begin",
    "snd_jump_end", "snd_jump_begin_water", "snd_jump_end_water",
    "snd_horse_jump_begin", "snd_horse_jump_end", "snd_horse_jump_begin_water",
    "snd_horse_jump_end_water", "snd_release_bow", "snd_release_crossbow",
    "snd_throw_javelin", "snd_throw_axe", "snd_throw_knife",
    "snd_throw_stone", "snd_reload_crossbow", "snd_reload_crossbow_continue",
    "snd_pull_bow", "snd_pull_arrow", "snd_arrow_pass_by",
    "snd_bolt_pass_by", "snd_javelin_pass_by", "snd_stone_pass_by",
    "snd_axe_pass_by", "snd_knife_pass_by", "snd_bullet_pass_by",
    "snd_incoming_arrow_hit_ground", "snd_incoming_bolt_hit_ground", "snd_incoming_javelin_hit_ground",
    "snd_incoming_stone_hit_ground", "snd_incoming_axe_hit_ground", "snd_incoming_knife_hit_ground",
    "snd_incoming_bullet_hit_ground", "snd_outgoing_arrow_hit_ground", "snd_outgoing_bolt_hit_ground",
    "snd_outgoing_javelin_hit_ground", "snd_outgoing_stone_hit_ground", "snd_outgoing_axe_hit_ground",
    "snd_outgoing_knife_hit_ground", "snd_outgoing_bullet_hit_ground", "snd_draw_sword",
    "snd_put_back_sword", "snd_draw_greatsword", "snd_put_back_greatsword",
    "snd_draw_axe", "snd_put_back_axe", "snd_draw_greataxe",
    "snd_put_back_greataxe", "snd_draw_spear", "snd_put_back_spear",
    "snd_draw_crossbow", "snd_put_back_crossbow", "snd_draw_revolver",
    "snd_put_back_revolver", "snd_draw_dagger", "snd_put_back_dagger",
    "snd_draw_bow", "snd_put_back_bow", "snd_draw_shield",
    "snd_put_back_shield", "snd_draw_other", "snd_put_back_other",
    "snd_body_fall_small", "snd_body_fall_big", "snd_horse_body_fall_begin",
    "snd_horse_body_fall_end", "snd_shield_broken", "snd_hide",
    "snd_unhide", "snd_neigh", "snd_gallop",
    "snd_battle", "snd_arrow_hit_body", "snd_blunt_hit",
    "snd_player_hit_by_arrow", "snd_horse_walk", "snd_horse_trot",
    "snd_horse_canter", "snd_horse_gallop", "snd_horse_breath",
    "snd_horse_snort", "snd_block_fist", "snd_hit_wood_wood",
    "snd_hit_metal_metal", "snd_hit_wood_metal", "snd_shield_hit_wood_wood",
    "snd_shield_hit_metal_metal", "snd_shield_hit_wood_metal", "snd_shield_hit_metal_wood",
    "snd_metal_hit_low_armor_low_damage", "snd_metal_hit_low_armor_high_damage", "snd_metal_hit_high_armor_low_damage",
    "snd_metal_hit_high_armor_high_damage", "snd_wooden_hit_low_armor_low_damage", "snd_wooden_hit_low_armor_high_damage",
    "snd_wooden_hit_high_armor_low_damage", "snd_wooden_hit_high_armor_high_damage", "snd_mp_arrow_hit_target",
    "snd_release_crossbow_medium", "snd_release_crossbow_far", "snd_bullet_hit_body",
    "snd_player_hit_by_bullet",
};

// The index is only compared, never used to reach into the table, so a value outside 0 to 129 is
// harmless and gets the common distance.
float default_engine_sound_relay_distance(int32_t index)
{
    // Index 100 is heard farther than the common case, 70 instead of 30.
    if (index == kSndArrowHitBody)
        return 70.0f;
    // Index 102 alone gets this far larger distance; its neighbour 101, "snd_blunt_hit", falls
    // through to 30.
    if (index == kSndPlayerHitByArrow)
        return 100000.0f;
    // The bullet counterparts, indices 128 and 129, also take this value.
    return 30.0f;
}

}  // namespace zyn::sound
