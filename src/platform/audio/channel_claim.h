#pragma once
// What the audio backends share about their numbered channels: why a channel
// ended, and which channel a new sound gets.

#include <cstdint>
#include <vector>

namespace zyn::platform {

enum class ChannelEndReason { played_out, stopped, taken, sound_released, closed };

struct ChannelClaim {
    int32_t index = -1;  // -1: none
    bool taken = false;  // the channel plays a sound that must end first
};

// The first free channel; when all are busy, the least important one (the
// highest priority number, the oldest among equals) when its number is not
// below the new sound's priority. Slots have in_use, priority and start_order.
template <class Slot>
ChannelClaim claim_channel(const std::vector<Slot>& channels, int32_t priority)
{
    for (size_t i = 0; i < channels.size(); ++i) {
        if (!channels[i].in_use)
            return ChannelClaim{static_cast<int32_t>(i), false};
    }
    int32_t victim = -1;
    for (size_t i = 0; i < channels.size(); ++i) {
        const Slot& candidate = channels[i];
        if (victim < 0 || candidate.priority > channels[victim].priority ||
            (candidate.priority == channels[victim].priority && candidate.start_order < channels[victim].start_order))
            victim = static_cast<int32_t>(i);
    }
    if (victim < 0 || channels[victim].priority < priority)
        return ChannelClaim{};
    return ChannelClaim{victim, true};
}

}  // namespace zyn::platform
