/*
 * Rewrites troop records in place, working only from each record's own flags and face keys. The
 * sweep over all troops and the preparation of a single troop take the division from the same flag
 * test, so the two cannot disagree.
 */
#include "campaign/troop_preparation.h"

#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// The face between the troop's two keys, generated for its skin (clamped to
// the module's skins), becomes its face.
void give_random_face(script::Troop& troop)
{
    resources::face_params().set_skin(static_cast<int32_t>(troop.flags & script::kTroopFlagSkinMask));
    resources::FaceKey face(troop.face_key_1);
    face.randomize_between(resources::FaceKey(troop.face_key_2));
    troop.face_key_1 = face.words;
}

}  // namespace

int32_t troop_default_division(uint64_t flags)
{
    constexpr uint64_t kCavalry = script::kTroopFlagMounted | script::kTroopFlagGuaranteeHorse;
    // Both bits must be set: a mounted troop without the guaranteed horse falls through to the
    // ranged test and ends up with the archers or the infantry.
    if ((flags & kCavalry) == kCavalry)
        return kCavalryDivision;
    return (flags & script::kTroopFlagGuaranteeRanged) != 0 ? kArcherDivision : kInfantryDivision;
}

void assign_troop_default_divisions()
{
    for (int32_t t = 0; t < script::troop_count(); ++t) {
        script::Troop& troop = script::get_troop(t);
        troop.troop_class = troop_default_division(troop.flags);
    }
}

void prepare_troop_for_new_game(script::Troop& troop, bool is_player_troop)
{
    // The steps draw from one random sequence, so reordering them changes what a given seed
    // produces.
    if (!is_player_troop)
        troop.distribute_points();
    if (troop.is_hero())
        troop.choose_equipment(kNoForcedItem, false, false);
    if ((troop.flags & kTroopFlagRandomFace) != 0)
        give_random_face(troop);
    troop.troop_class = troop_default_division(troop.flags);
}

}  // namespace zyn::campaign
