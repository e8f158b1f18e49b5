#pragma once
// The bits of a party's 64-bit flag word. Bits not named here are carried
// and saved unchanged.

#include <cstdint>

namespace zyn::campaign {

constexpr uint64_t kPartyIconMask = 0xFF;         // map icon id
constexpr uint64_t kPartyDisabled = 0x100;        // neither updated nor shown; set on removal
constexpr uint64_t kPartyOnWater = 0x200;         // travels as a ship
constexpr uint64_t kPartyStatic = 0x400;          // a settlement: never moves, no AI, a name label
constexpr uint64_t kPartyLabelSizeMask = 0x3000;  // 0 small, 0x1000 medium, else large
constexpr uint64_t kPartyLabelMedium = 0x1000;
constexpr uint64_t kPartyAlwaysVisible = 0x4000;
constexpr uint64_t kPartyNetworkLocal = 0x8000;  // never replicated to clients
constexpr uint64_t kPartyNoReactions = 0x10000;  // its AI never reacts to other parties by itself
constexpr uint64_t kPartyRemoveAtBehaviourEnd = 0x20000;
constexpr uint64_t kPartyLabelByAttitude = 0x40000;
constexpr uint64_t kPartyNoLabel = 0x80000;        // also not spotted, not free, not healed hourly
constexpr uint64_t kPartyLimitMembers = 0x100000;  // companion and prisoner limits apply to adds
constexpr uint64_t kPartyBusy = 0x1000000;
constexpr uint64_t kPartyIgnoresMarked = 0x2000000;  // ignores parties that carry kPartyMarked
constexpr uint64_t kPartyMarked = 0x4000000;
// The size of a party's map label by its label size bits.
constexpr float kSmallLabelScale = 0.5f;
constexpr float kMediumLabelScale = 0.75f;
constexpr float kLargeLabelScale = 1.0f;
[[nodiscard]] constexpr float party_label_scale(uint64_t flags)
{
    const uint64_t size = flags & kPartyLabelSizeMask;
    return size == 0 ? kSmallLabelScale : size == kPartyLabelMedium ? kMediumLabelScale : kLargeLabelScale;
}
// Bits 24..27 of a parties.txt record, as 0..15, are thirtieths of its bandit attraction.
constexpr int32_t kBanditAttractionShift = 24;
constexpr uint64_t kBanditAttractionMask = 0xF;
constexpr float kBanditAttractionSteps = 30.0f;
// Bits 48..55: extra load in units of 50 weight.
constexpr int32_t kExtraLoadShift = 48;
constexpr uint64_t kExtraLoadMask = 0xFF;

}  // namespace zyn::campaign
