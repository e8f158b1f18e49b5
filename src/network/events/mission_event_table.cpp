/*
 * Defines which server event carries each kind of mission event and which member fills each of its
 * fields. The binding arrays come first, one for each layout, and the rows of the table then join
 * a mission kind, a server event type, a rule of choice, a variant number and a layout. Sender and
 * receiver walk the same arrays, so the order of the bindings is the order of the values on the
 * wire, and both ends must change together. The code that reads the table takes the first row that
 * fits, which makes the order of rows matter too.
 */
#include "network/events/mission_event_table.h"

#include <array>

#include "network/events/event_field_set.h"

namespace zyn::network {

namespace {

using Kind = mission::MissionEventKind;
using M = EventMember;
using C = FormChoice;
using S = ServerEvent;
using namespace field;

// A binding pairs the event's member with the field that sets its width and range; the delay
// travels with no agent id.
constexpr EventBinding kAttackDelayFields[] = {{M::seconds, kAttackDelay}};
// Shared by the removed, animation stop and used events of a prop, so a change here alters all
// three.
constexpr EventBinding kObjectFields[] = {{M::object, kPropInstance}};
// The leading mark is written as 1 and tells this layout from the placed sound, which uses the
// same event type with a 0 there. The flags go out as they stand, not built from a volume class.
constexpr EventBinding kObjectSoundFields[] = {{M::form_set, kFlag},
                                               {M::object, kPropInstance},
                                               {M::sound, kSoundId},
                                               {M::flags, kSoundFlags}};
// A slot sound travels by place alone.
constexpr EventBinding kPlacedSoundFields[] = {{M::form_clear, kFlag},
                                               {M::sound, kSoundId},
                                               {M::sound_flags, kSoundFlags},
                                               {M::position, kSoundPosition},
                                               {M::pitch, kPitch}};
// Serves two event types. The sound's type is not a field here; the receiver takes it from the row
// that matched.
constexpr EventBinding kAgentSoundFields[] = {{M::agent, kAgent},
                                              {M::sound, kSoundId},
                                              {M::sound_flags, kSoundFlags},
                                              {M::position, kSoundPosition},
                                              {M::pitch, kPitch}};
// The two agents share one field, as do the two offsets, so swapping either pair would still
// decode but put the values in the wrong members.
constexpr EventBinding kHitEffectsFields[] = {{M::agent, kAgent},
                                              {M::other_agent, kAgent},
                                              {M::offset, kHitOffset},
                                              {M::other_offset, kHitOffset},
                                              {M::direction, kHitDirection},
                                              {M::strength, kHitStrength},
                                              {M::damage_type, kDamageType}};
// Shared by both jump events, the removal and the fade; only the event type tells them apart.
constexpr EventBinding kAgentFields[] = {{M::agent, kAgent}};
// The cells are sent without a cells_follow mark, so the receiver takes them as present.
constexpr EventBinding kAgentMountFields[] = {
    {M::agent, kAgent}, {M::other_agent, kAgent}, {M::cell_x, kCell}, {M::cell_y, kCell}, {M::cell_z, kCell}};
constexpr EventBinding kTwoAgentFields[] = {{M::agent, kAgent}, {M::other_agent, kAgent}};
// An empty layout: the event's type is the whole message.
constexpr std::span<const EventBinding> kNoFields{};
constexpr EventBinding kKnockbackFields[] = {{M::direction, kKnockback}};
// The division comes first here, unlike the layouts that open with the agent.
constexpr EventBinding kDivisionFields[] = {{M::division, kDivision}, {M::agent, kAgent}};
// The value is squeezed into a flag field, so it can only tell one state from another and not
// carry a larger number.
constexpr EventBinding kAgentFallFields[] = {{M::agent, kAgent}, {M::value, kFlag}};
// Any set bit in flags sends 1, so 6 arrives as 1. The axis is missing because the event type
// stands for it.
constexpr EventBinding kCellStepFields[] = {{M::agent, kAgent}, {M::any_flag, kFlag}};
constexpr EventBinding kMissileFields[] = {{M::missile, kMissileId}};
constexpr EventBinding kMissileInSceneFields[] = {{M::missile, kMissileId}, {M::frame, kSceneFrame}};
// The frame takes no value slot: missile, agent and bone are slots 0, 1 and 2, and the frame is
// entry 0 of the frames.
constexpr EventBinding kMissileInBoneFields[] = {{M::missile, kMissileId},
                                                 {M::agent, kAgent},
                                                 {M::bone, kBone},
                                                 {M::frame, kBoneFrame}};
constexpr EventBinding kMissileInObjectFields[] = {{M::missile, kMissileId},
                                                   {M::object, kPropInstance},
                                                   {M::frame, kPropFrame}};
// Like the bone layout but with no bone sent, so the received event keeps the bone it was created
// with.
constexpr EventBinding kMissileInShieldFields[] = {{M::missile, kMissileId},
                                                   {M::agent, kAgent},
                                                   {M::frame, kBoneFrame}};
// The count must stand before the list and the list must come last. With three values, player,
// value and count fill slots 0 to 2 and the list fills 3 to 5.
constexpr EventBinding kOrderMessageFields[] = {{M::player, kPlayerId},
                                                {M::value, kOrderKind},
                                                {M::value_count, kOrderCount},
                                                {M::listed_values, kWord}};
// The cells_follow mark in slot 4 must precede the cells in slots 5 to 7, because the receiver
// uses it to decide whether they hold anything. It is sent as 1 and the bone as 0. The counter
// takes slot 10 whichever death form was chosen.
constexpr EventBinding kAgentDeathFields[] = {{M::agent, kAgent},        {M::other_agent, kAgent},
                                              {M::value, kKillIcon},     {M::death_form, kDeathForm},
                                              {M::cells_follow, kFlag},  {M::cell_x, kCell},
                                              {M::cell_y, kCell},        {M::cell_z, kCell},
                                              {M::no_bone, kBone},       {M::position, kDeathPoint},
                                              {M::counter, kDeathAction}};
// The flag must come before the turn, since the receiver drops a turn whose flag is clear. The
// frame is stored apart, leaving object, seconds, flag and turn in slots 0 to 3.
constexpr EventBinding kPropAnimationFields[] = {{M::object, kPropInstance},
                                                 {M::frame, kSceneFrame},
                                                 {M::seconds, kDuration},
                                                 {M::first_flag, kTurnFollows},
                                                 {M::turn, kTurn}};
// Two frames are told apart only by order: frame is entry 0 and target is entry 1, so exchanging
// the bindings would exchange the two places.
constexpr EventBinding kPropAnimationFromFields[] = {{M::object, kPropInstance},    {M::frame, kSceneFrame},
                                                     {M::target, kSceneFrame},      {M::seconds, kDuration},
                                                     {M::first_flag, kTurnFollows}, {M::turn, kTurn}};
constexpr EventBinding kPropPositionFields[] = {{M::object, kPropInstance}, {M::frame, kSceneFrame}};
// Only the lowest bit of flags is sent, so flags of 2 travel as 0, where any_flag would have sent
// 1.
constexpr EventBinding kPropHitFields[] = {{M::object, kPropInstance},
                                           {M::agent, kAgent},
                                           {M::frame, kSceneFrame},
                                           {M::value, kPropHitPoints},
                                           {M::first_flag, kFlag}};
// A script's burst: the particle system kind, where, and how many particles.
constexpr EventBinding kParticleBurstFields[] = {{M::value, u(14)}, {M::frame, kSceneFrame}, {M::strength, kDuration}};

// Row order counts where a kind has several rows. An agent sound of type 0 takes the placed form,
// type 1 the next, and the other_sound row takes what is left, so it must stay last: a type of 4
// leaves through it and arrives as 2. A cell step picks its row by axis 0, 1 or 2, and no row
// serves another axis. The two sound_at_position rows are separated by their opening marks. A kind
// with no row is not sent, and a new row needs a type or mark of its own to be found on arrival.
constexpr std::array kForms = {
    MissionEventForm{Kind::attack_delay, S::attack_delay, C::every, 0, kAttackDelayFields},
    MissionEventForm{Kind::object_removed, S::prop_instance_removed, C::every, 0, kObjectFields},
    MissionEventForm{Kind::object_sound, S::sound_at_position, C::object_sounds, 0, kObjectSoundFields},
    MissionEventForm{Kind::agent_sound, S::sound_at_position, C::sound_type, 0, kPlacedSoundFields},
    MissionEventForm{Kind::agent_sound, S::agent_sound, C::sound_type, 1, kAgentSoundFields},
    MissionEventForm{Kind::agent_sound, S::agent_sound_2, C::other_sound, 2, kAgentSoundFields},
    MissionEventForm{Kind::hit_effects, S::hit_effects, C::every, 0, kHitEffectsFields},
    MissionEventForm{Kind::agent_jump, S::agent_leap, C::every, 0, kAgentFields},
    MissionEventForm{Kind::agent_scripted_jump, S::agent_jump, C::every, 0, kAgentFields},
    MissionEventForm{Kind::agent_mount, S::agent_mount, C::every, 0, kAgentMountFields},
    MissionEventForm{Kind::horse_rider, S::horse_rider, C::every, 0, kTwoAgentFields},
    MissionEventForm{Kind::agent_removed, S::agent_removed, C::every, 0, kAgentFields},
    // Carries nothing: the player it goes to is the shooter.
    MissionEventForm{Kind::hit_confirmed, S::default_sound, C::every, 0, kNoFields},
    // The player it goes to moves his own agent.
    MissionEventForm{Kind::agent_knockback, S::player_knockback, C::every, 0, kKnockbackFields},
    MissionEventForm{Kind::division_commander, S::division_agent, C::every, 0, kDivisionFields},
    MissionEventForm{Kind::agent_fade, S::agent_expired, C::every, 0, kAgentFields},
    MissionEventForm{Kind::agent_fall, S::agent_action, C::every, 0, kAgentFallFields},
    MissionEventForm{Kind::agent_cell_step, S::agent_value_wrap_23, C::axis, 0, kCellStepFields},
    MissionEventForm{Kind::agent_cell_step, S::agent_value_wrap_24, C::axis, 1, kCellStepFields},
    MissionEventForm{Kind::agent_cell_step, S::agent_value_wrap_25, C::axis, 2, kCellStepFields},
    MissionEventForm{Kind::missile_ended, S::missile_freed, C::every, 0, kMissileFields},
    MissionEventForm{Kind::missile_in_scene, S::missile_landed, C::every, 0, kMissileInSceneFields},
    MissionEventForm{Kind::missile_in_bone, S::missile_in_bone, C::every, 0, kMissileInBoneFields},
    MissionEventForm{Kind::missile_in_object, S::missile_in_prop, C::every, 0, kMissileInObjectFields},
    MissionEventForm{Kind::missile_in_shield, S::missile_in_agent, C::every, 0, kMissileInShieldFields},
    MissionEventForm{Kind::order_message, S::order_message, C::every, 0, kOrderMessageFields},
    MissionEventForm{Kind::agent_death, S::agent_death, C::every, 0, kAgentDeathFields},
    MissionEventForm{Kind::prop_animation, S::prop_animation, C::every, 0, kPropAnimationFields},
    MissionEventForm{Kind::prop_animation_from, S::prop_animation_from, C::every, 0, kPropAnimationFromFields},
    MissionEventForm{Kind::prop_animation_stop, S::prop_animation_stop, C::every, 0, kObjectFields},
    MissionEventForm{Kind::prop_position, S::prop_position, C::every, 0, kPropPositionFields},
    MissionEventForm{Kind::prop_used, S::scene_prop_used, C::every, 0, kObjectFields},
    MissionEventForm{Kind::prop_hit, S::prop_hit, C::every, 0, kPropHitFields},
    MissionEventForm{Kind::particle_burst, S::particle_burst, C::every, 0, kParticleBurstFields},
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it and
// pointers to its rows.
std::span<const MissionEventForm> mission_event_forms() { return kForms; }

}  // namespace zyn::network
