#pragma once
// Actions: the named, numbered pieces of agent animation that agents play on
// their two channels (lower and upper body). An action is a list of
// animation sequences with flags that say which bones it moves, how it
// blends, how long it holds its channel and what follows it. The module's
// actions.txt fills one global table, indexed by action number.
//
// actions.txt (module text tokens, no header):
//   <action count>
//   per action: <name> <action flags> <channel flags> <sequence count, 0..64>
//     per sequence: <duration (s)> <animation name> <first frame> <last frame>
//                   <sequence flags> <event word> <displacement x y z> <ragdoll delay (s)>
// The event word's byte k (k = 0 lowest) is event time k as byte / 255; a
// zero byte leaves the time unset (-1). Integers are decimal 32-bit.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "resources/animation/anim_range.h"

namespace zyn::core {
class TextFileReader;
}

namespace zyn::mission {

// The sequence chooser weighs at most this many sequences of one action.
constexpr int32_t kMaxActionSequences = 64;
constexpr int32_t kActionEventCount = 4;
constexpr float kUnsetEventTime = -1.0f;
constexpr int32_t kDefaultAimFrameOffset = 100;

// Action::flags
constexpr uint32_t kActionFollowMountProgress = 0x1;
constexpr uint32_t kActionRiderLean = 0x4;
constexpr uint32_t kActionBoneMask1 = 0x100;
constexpr uint32_t kActionBoneMask2 = 0x200;
constexpr uint32_t kActionBoneMask3 = 0x400;  // a lower-body action with it may replace the upper-body one
constexpr uint32_t kActionNoTurning = 0x800;
constexpr uint32_t kActionVerticalAim = 0x1000;
constexpr uint32_t kActionHeadCamera = 0x2000;  // a first-person view looks out of the head bone
constexpr uint32_t kActionDisplacement = 0x4000;
constexpr uint32_t kActionNoHorseLean = 0x8000;

// Action::channel_flags (and the flags of a channel clear)
constexpr uint32_t kChannelPriorityMask = 0xfff;
constexpr uint32_t kChannelAnimatorFlag = 0x10000;
constexpr uint32_t kChannelForcedDuration = 0x100000;
constexpr uint32_t kChannelWeaponSpeed = 0x200000;
constexpr uint32_t kChannelOffHandSpeed = 0x400000;
constexpr uint32_t kChannelReplicateUnmarked = 0x1000000;
constexpr uint32_t kChannelHoldToEnd = 0x2000000;
constexpr uint32_t kChannelHoldUntilReplaced = 0x4000000;
constexpr uint32_t kChannelRestart = 0x8000000;
constexpr uint32_t kChannelHideWieldedItem = 0x10000000;
constexpr uint32_t kChannelHistoryMark = 0x20000000;
constexpr uint32_t kChannelChainNext = 0x80000000;

// ActionSequence::flags
constexpr uint32_t kSequenceBlendMask = 0xff;  // 0: 1.5 s, n: (n - 1) / 10 s
constexpr uint32_t kSequenceFootsteps = 0x100;
constexpr uint32_t kSequenceSounds = 0x200;
constexpr uint32_t kSequenceLeftHand = 0x4000000;
constexpr uint32_t kSequenceLoops = 0x10000000;
constexpr uint32_t kSequenceWalkPhase = 0x20000000;
constexpr uint32_t kSequenceWalkPhase2 = 0x80000000;

struct ActionSequence {
    uint32_t flags = 0;
    std::array<float, kActionEventCount> event_times{kUnsetEventTime, kUnsetEventTime, kUnsetEventTime,
                                                     kUnsetEventTime};  // progress 0..1, -1 unset
    resources::AnimRange animation;                                     // duration, animation, first and last frame
    core::Vec3 displacement;     // over the whole sequence, in the agent's frame (side, forward, up)
    float ragdoll_delay = 0.0f;  // seconds; read from a death action's first sequence

    void read(core::TextFileReader& reader);
};

struct Action {
    core::EngineString name;
    // Shared by the copies that agents' private action tables make; null
    // when the action has no sequence.
    std::shared_ptr<const std::vector<ActionSequence>> sequences;
    int32_t sequence_count = 0;
    uint32_t flags = 0;                                 // Action flags; the top byte also gives aim_frame_offset
    int32_t aim_frame_offset = kDefaultAimFrameOffset;  // top byte of flags, or 100 when 0
    uint32_t channel_flags = 0;                         // bits 0..11 the priority

    // One action; `number` names it in the errors. Sequence counts outside
    // 0..64 end the load with the file named.
    void read(core::TextFileReader& reader, int32_t number);
    // Sequence i; the caller keeps 0 <= i < sequence_count.
    [[nodiscard]] const ActionSequence& sequence(int32_t i) const { return (*sequences)[static_cast<size_t>(i)]; }
    [[nodiscard]] int32_t priority() const { return static_cast<int32_t>(channel_flags & kChannelPriorityMask); }
};

struct ActionTable {
    std::vector<Action> actions;  // by action number

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(actions.size()); }
    [[nodiscard]] const Action& get(int32_t number) const { return actions[static_cast<size_t>(number)]; }
};

// The module's actions; empty until actions.txt is read.
ActionTable& action_table();

// Reads actions.txt from an open reader into action_table(), replacing the
// actions loaded before. A negative action count ends the load with the
// file named; a short file ends it through the reader.
void read_actions(core::TextFileReader& reader);
// <module_path>actions.txt; the number of actions read. The script
// machine's animation id check counts them.
int32_t load_actions_file(const core::EngineString& module_path);

}  // namespace zyn::mission
