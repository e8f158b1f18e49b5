// The action pairs an agent's wielded item plays: the ready and release
// of an attack in a direction, and the ready and hold of a block. Items
// with a special attack style (ranged and thrown use) have one pair
// whatever the direction.

#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"

namespace zyn::mission {

namespace {

// Maps what an agent holds, and how he fights, to the pair of action numbers to play. For an
// attack, the style field of the weapon-hand item is looked at first; only when it is zero does
// the direction matter, and then the capability bits, the other hand and the mount narrow the
// choice. Blocks take a separate path that prefers a shield, then bare fists, then the weapon.
// Nothing here changes the agent, and a default ActionPair is the answer when no entry fits.
constexpr uint32_t kStyleBits = 0xff000;
constexpr uint32_t kShieldCannotBlock = 0x4000;  // item flag: a shield-hand item that does not block

struct StylePair {
    uint32_t style;
    ActionPair pair;
};
// Styles are whole values of the masked field, not single bits: 0x30000 is an entry of its own and
// must not be read as 0x10000 together with 0x20000. Hence the lookup compares for equality.
constexpr StylePair kStylePairs[] = {
    {0x1000, {178, 179}},  {0x4000, {182, 183}},  {0x10000, {192, 193}}, {0x20000, {188, 189}},
    {0x30000, {190, 191}}, {0x40000, {186, 187}}, {0x80000, {197, 198}},
};
constexpr uint32_t kCrouchableStyle = 0x70000;
constexpr ActionPair kCrouchedStylePair{471, 472};
constexpr ActionPair kStandingStylePair{194, 195};

// Indexed directly by direction number, so the entries must stay in the order of the direction
// constants.
constexpr ActionPair kFistPairs[kDirectionCount] = {{215, 216}, {200, 201}, {205, 206}, {210, 211}};

// A defence by the weapon's capability bits: the first pair whose bit the
// weapon has, in order.
struct DefendChoice {
    uint32_t capability;
    ActionPair pair;
};
constexpr DefendChoice kDefendThrust[] = {{0x100, {344, 345}}, {0x1000, {324, 325}}, {0x10000, {364, 365}}};
constexpr DefendChoice kDefendRight[] = {{0x400, {354, 355}}, {0x4000, {334, 335}}, {0x40000, {374, 375}}};
constexpr DefendChoice kDefendLeft[] = {{0x800, {359, 360}}, {0x8000, {339, 340}}, {0x80000, {379, 380}}};
constexpr DefendChoice kDefendOverswing[] = {{0x200, {349, 350}}, {0x2000, {329, 330}}, {0x20000, {369, 370}}};
constexpr ActionPair kShieldBlock{319, 320};
constexpr ActionPair kFistBlock{310, 311};

template <size_t N>
ActionPair first_defend(const DefendChoice (&choices)[N], uint32_t capability)
{
    // Table order is priority: a weapon with the bits of several entries gets the earliest one,
    // and a weapon with none gets the default pair.
    for (const DefendChoice& choice : choices) {
        if ((capability & choice.capability) != 0)
            return choice.pair;
    }
    return ActionPair{};
}

}  // namespace

ActionPair Agent::choose_attack_actions(int32_t direction) const
{
    const uint32_t style = capability_low(wielded_kind(*this, 0)) & kStyleBits;
    if (style == 0)
        return choose_direction_attack_actions(direction);
    // This style has no entry in kStylePairs because its pair depends on the crouch, so it has to
    // be answered before the table search.
    if (style == kCrouchableStyle)
        return crouching != 0 ? kCrouchedStylePair : kStandingStylePair;
    for (const StylePair& entry : kStylePairs) {
        if (entry.style == style)
            return entry.pair;
    }
    return ActionPair{};
}

ActionPair Agent::choose_direction_attack_actions(int32_t direction) const
{
    // Guards the index into kFistPairs below, and lets the default branches of both switches stand
    // for the one direction left over, the overswing.
    if (direction < 0 || direction >= kDirectionCount)
        return ActionPair{};
    const script::ItemKind* kind = wielded_kind(*this, 0);
    if (!kind)
        return kFistPairs[direction];
    const uint32_t c = capability_low(kind);
    const uint32_t h = capability_high(kind);
    // The other hand must be empty for the pairs tested with this flag. A weapon with both 0x10
    // and 0x1 thrusts with 230, 231 when it is, and with 240, 241 when a shield is held.
    const bool free = wielded_kind(*this, 1) == nullptr;
    // Mounted choices ignore the other hand. Their conditions match those in
    // can_attack_in_direction, so a change in one needs the same change in the other, or an
    // allowed direction would have no actions.
    if (has_mount()) {
        switch (direction) {
        case kDirectionThrust:
            if ((c & 0x1) != 0)
                return {245, 246};
            if ((c & 0x4000000) != 0)
                return {250, 251};
            return {};
        case kDirectionRight:
            if ((c & 0x800000) == 0)
                return {};
            return (h & 0x100000) != 0 ? ActionPair{280, 281} : ActionPair{270, 271};
        case kDirectionLeft:
            if ((c & 0x1000000) == 0)
                return {};
            return (h & 0x100000) != 0 ? ActionPair{285, 286} : ActionPair{275, 276};
        default:
            return (c & 0x2) != 0 ? ActionPair{265, 266} : ActionPair{};
        }
    }
    switch (direction) {
    case kDirectionThrust:
        if ((c & 0x10) != 0 && free)
            return {230, 231};
        if ((c & 0x100) != 0 && free)
            return {295, 296};
        if ((c & 0x1) != 0)
            return {240, 241};
        if ((c & 0x4000000) != 0)
            return {250, 251};
        if ((h & 0x800000) != 0)
            return {489, 490};
        return {};
    case kDirectionRight:
        if ((c & 0x40) != 0 && free)
            return {220, 221};
        if ((c & 0x400) != 0 && free)
            return {305, 306};
        if ((c & 0x4) != 0)
            return {255, 256};
        return {};
    case kDirectionLeft:
        if ((c & 0x80) != 0 && free)
            return {225, 226};
        if ((c & 0x800) != 0 && free)
            return {300, 301};
        if ((c & 0x8) != 0)
            return {260, 261};
        return {};
    default:
        if ((c & 0x20) != 0 && free)
            return {235, 236};
        if ((c & 0x200) != 0 && free)
            return {290, 291};
        if ((c & 0x2) != 0)
            return {265, 266};
        if ((h & 0x200000) != 0 && free)
            return {478, 479};
        if ((h & 0x400000) != 0)
            return {484, 485};
        return {};
    }
}

ActionPair Agent::choose_defend_actions(uint32_t defend_bits) const
{
    const script::ItemKind* shield = wielded_kind(*this, 1);
    // A blocking shield wins over the weapon and ignores the direction. One flagged as unable to
    // block falls through as if the hand were empty.
    if (shield && (item_flags_low(shield) & kShieldCannotBlock) == 0)
        return kShieldBlock;
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    if (!weapon)
        return kFistBlock;
    const uint32_t c = capability_low(weapon);
    // The bits are tested in a fixed order, so the first one set decides if several are. With none
    // of these three set, even with defend_bits of 0, the overswing table is used.
    if ((defend_bits & kInputDefendThrust) != 0)
        return first_defend(kDefendThrust, c);
    if ((defend_bits & kInputDefendRight) != 0)
        return first_defend(kDefendRight, c);
    if ((defend_bits & kInputDefendLeft) != 0)
        return first_defend(kDefendLeft, c);
    return first_defend(kDefendOverswing, c);
}

}  // namespace zyn::mission
