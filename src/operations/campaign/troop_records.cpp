// A troop's record as scripts read and change it: names, skin, the hero and
// wounded tests, a flag, experience, the default division, attributes,
// skills, proficiencies, weapon points, gold, faction, the face's age, hit
// points and upgrade troops. Every troop operand passes the troop check.

#include <algorithm>

#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"
#include "core/math/numeric_helpers.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/characters/face_key.h"
#include "script/interpreter/script_errors.h"
#include "script/interpreter/script_host.h"
#include "script/records/troop.h"

namespace zyn::operations {

namespace {

// The troop flag opcode 1509 clears for a value other than 0.
constexpr uint64_t kScriptTroopFlag = 0x1000;
// Skill operands run from 0 to 41; change_troop_skill ignores others.
constexpr int32_t kSkillCount = 42;
// Weapon points come at most this many at once (clamped below the end).
constexpr int32_t kWeaponPointsEnd = 100;
// An exclusive end, so the highest age is 100, which becomes 1.0 after the division by kPercent.
constexpr int32_t kAgeEnd = 101;
// Shared by the age and the hit points; being a float, it keeps both divisions from dropping their
// fraction early.
constexpr float kPercent = 100.0f;

// The string operand is checked before it is expanded, and a failed check leaves the old name in
// place.
void set_troop_name(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && check_string_operand(call, 1))
        troop->set_name(get_expanded_string_operand(call, 1));
}

// The plural is held separately, so changing the name does not change it; a script renaming a
// troop has to call both operations.
void set_troop_plural_name(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && check_string_operand(call, 1))
        troop->set_plural_name(get_expanded_string_operand(call, 1));
}

void set_troop_skin(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop)
        return;
    // The end is exclusive: with 4 skins, 7 becomes 3 and -1 becomes 0. The inner max keeps the
    // range from being empty when no skins are loaded, so the result is then 0.
    const int32_t skin = clamp_to_range(call.ints[1], 0, std::max(script::script_record_counts().skins, 1));
    troop->set_skin(skin);
    troop->skin = skin;
}

void store_troop_skin(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop(call.ints[1]))
        call.store_int(troop->get_skin());
}

void troop_is_hero(script::OperationCall& call)
{
    // Set first so that a bad troop reads as "not a hero" instead of leaving the condition from an
    // earlier operation.
    call.condition = false;
    if (const script::Troop* troop = checked_troop(call.ints[0]))
        call.condition = troop->is_hero();
}

void troop_is_wounded(script::OperationCall& call)
{
    // A bad troop or a missing campaign game counts as not wounded. The game is needed because the
    // test also takes the player's troop.
    call.condition = false;
    const campaign::Game* game = campaign::game();
    if (checked_troop(call.ints[0]) && game)
        call.condition = campaign::is_troop_wounded(call.ints[0], game->player_troop);
}

void set_troop_script_flag(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop)
        return;
    // The sense is inverted: 0 sets the bit and any other value clears it. The troop's other flags
    // are kept in both cases.
    if (call.values[1] != 0)
        troop->flags &= ~kScriptTroopFlag;
    else
        troop->flags |= kScriptTroopFlag;
}

void store_troop_experience(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop(call.ints[1]))
        call.store_int(troop->experience);
}

// Reads troop_class, the same field that set_troop_division writes.
void store_troop_division(script::OperationCall& call)
{
    if (const script::Troop* troop = checked_troop(call.ints[1]))
        call.store_int(troop->troop_class);
}

void set_troop_division(script::OperationCall& call)
{
    if (script::Troop* troop = checked_troop(call.ints[0]))
        troop->troop_class = call.ints[1];
}

void change_troop_attribute(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    // The index is checked here and an attribute out of range is ignored without a report. A
    // change of 0 is skipped, while a negative one is passed on.
    if (troop && call.ints[1] >= 0 && call.ints[1] < script::kAttributeCount && call.ints[2] != 0)
        troop->change_attribute(call.ints[1], call.ints[2]);
}

void change_troop_skill(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    // Follows the attribute rule with kSkillCount as the end, so 41 is accepted and 42 is ignored.
    if (troop && call.ints[1] >= 0 && call.ints[1] < kSkillCount && call.ints[2] != 0)
        troop->add_skill_levels(call.ints[1], call.ints[2]);
}

// Spends the points at the troop's own rate.
void raise_troop_proficiency(script::OperationCall& call)
{
    // The amount must not be negative, though 0 still goes through. Points here are spent rather
    // than added one for one; change_troop_proficiency is the direct way and also accepts negative
    // amounts.
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && call.values[2] >= 0 && call.ints[1] >= 0 && call.ints[1] < script::kProficiencyCount)
        troop->raise_proficiency(static_cast<float>(call.values[2]), call.ints[1]);
}

void change_troop_proficiency(script::OperationCall& call)
{
    // The argument order differs from raise_proficiency: add_proficiency takes the index first and
    // the amount second.
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && call.ints[2] != 0 && call.ints[1] >= 0 && call.ints[1] < script::kProficiencyCount)
        troop->add_proficiency(call.ints[1], static_cast<float>(call.ints[2]));
}

void add_troop_weapon_points(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    // Adds to the points the troop already has, so the clamp limits one call and not the total;
    // repeated calls keep adding. A negative operand changes nothing.
    if (troop && call.ints[1] >= 0)
        troop->proficiency_points += clamp_to_range(call.ints[1], 0, kWeaponPointsEnd);
}

// Only 0 is skipped, so a negative amount still reaches the campaign. The campaign call takes the
// amount first and the troop second, the reverse of the script's operands.
void add_troop_gold(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (checked_troop(call.ints[0]) && game && call.ints[1] != 0)
        (void)game->add_troop_gold(call.ints[1], call.ints[0]);
}

void remove_troop_gold(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    // Unlike adding, removal needs a positive amount, so a negative one can't turn into a gain
    // here.
    if (checked_troop(call.ints[0]) && game && call.ints[1] > 0)
        (void)game->remove_troop_gold(call.ints[1], call.ints[0]);
}

// The faction is checked too: the campaign indexes relations by it.
void set_troop_faction(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (troop && script::check_faction_id(call.ints[1]))
        troop->faction = call.ints[1];
}

void set_troop_face_age(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop)
        return;
    // Works on a key built from the troop's first face key: the age is set in it and the words are
    // then written back, so the rest of the face is carried over. An operand of 45 gives 0.45, and
    // 250 is clamped to 1.0.
    resources::FaceKey key(troop->face_key_1);
    key.set_age(static_cast<float>(clamp_to_range(call.ints[1], 0, kAgeEnd)) / kPercent);
    troop->face_key_1 = key.words;
}

// An absolute value, or a percentage of the maximum (truncated).
void set_troop_hit_points(script::OperationCall& call)
{
    script::Troop* troop = checked_troop(call.ints[0]);
    if (!troop)
        return;
    const int32_t maximum = troop->get_max_hit_points();
    // A nonzero operand 2 means an absolute value. Otherwise, with a maximum of 57, an operand of
    // 50 gives 28.5, which is truncated to 28.
    const int32_t value = call.values[2] != 0
                              ? call.ints[1]
                              : core::truncate_float_to_int32(static_cast<float>(maximum) *
                                                              static_cast<float>(call.ints[1]) / kPercent);
    // Limits both forms, so 150 percent ends at the maximum and a negative value at 0. The inner
    // max is needed because std::clamp is undefined when its upper bound is below its lower one.
    troop->hit_points = static_cast<float>(std::clamp(value, 0, std::max(maximum, 0)));
}

void store_troop_upgrade(script::OperationCall& call)
{
    const script::Troop* troop = checked_troop(call.ints[1]);
    // 0 picks the first upgrade and 1 the second. Any other index stores nothing, so the script's
    // destination keeps its earlier value.
    if (troop && (call.ints[2] == 0 || call.ints[2] == 1))
        call.store_int(call.ints[2] == 0 ? troop->upgrade_troop : troop->upgrade_troop_2);
}

// Ties each opcode to its handler; a handler left out of here can't be reached through the span
// below.
constexpr OperationEntry kTroopRecordsTable[] = {
    {script::kOpSetTroopName, set_troop_name},
    {script::kOpSetTroopPluralName, set_troop_plural_name},
    {script::kOpSetTroopSkin, set_troop_skin},
    {script::kOpStoreTroopSkin, store_troop_skin},
    {script::kOpTroopIsHero, troop_is_hero},
    {script::kOpTroopIsWounded, troop_is_wounded},
    {script::kOpSetTroopScriptFlag, set_troop_script_flag},
    {script::kOpStoreTroopExperience, store_troop_experience},
    {script::kOpStoreTroopDivision, store_troop_division},
    {script::kOpSetTroopDivision, set_troop_division},
    {script::kOpChangeTroopAttribute, change_troop_attribute},
    {script::kOpChangeTroopSkill, change_troop_skill},
    {script::kOpRaiseTroopProficiency, raise_troop_proficiency},
    {script::kOpChangeTroopProficiency, change_troop_proficiency},
    {script::kOpAddTroopWeaponPoints, add_troop_weapon_points},
    {script::kOpAddTroopGold, add_troop_gold},
    {script::kOpRemoveTroopGold, remove_troop_gold},
    {script::kOpSetTroopFaction, set_troop_faction},
    {script::kOpSetTroopFaceAge, set_troop_face_age},
    {script::kOpSetTroopHitPoints, set_troop_hit_points},
    {script::kOpStoreTroopUpgrade, store_troop_upgrade},
};
// Stops the build when the table and the family's opcode list disagree, so both have to be edited
// together.
static_assert(entries_match(kTroopRecordsTable, kTroopRecordOpcodes));

}  // namespace

// The only name here visible outside the file, as the handlers and the table sit in the unnamed
// namespace.
std::span<const OperationEntry> troop_record_operations() { return kTroopRecordsTable; }

}  // namespace zyn::operations
