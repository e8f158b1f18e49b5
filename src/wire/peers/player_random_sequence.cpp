#include "wire/peers/player_random_sequence.h"

#include <algorithm>

#include "core/random/crt_random.h"

namespace zyn::wire {

void PlayerRandomSequence::synchronise(int32_t value)
{
    position = value & (kRandomTableSize - 1);
    counter = position;
}

int32_t PlayerRandomSequence::next()
{
    counter = (counter + 1) % kRandomTableSize;
    const int32_t trail = (counter - position + kRandomTableSize) % kRandomTableSize;
    // Caught up, or ahead of the counter: creep by 0 or 1 at random until
    // the counter passes; behind: catch up, at most kMaxCatchUp at a time.
    const int32_t step = trail == 0 || trail > kRandomTableSize - kAheadWindow - 1 ? core::crt_rand() & 1 : trail;
    position = (position + std::min(step, kMaxCatchUp)) % kRandomTableSize;
    return kPlayerRandomTable[static_cast<size_t>(position)];
}

bool PlayerRandomSequence::accept_reported_counter(int32_t reported)
{
    if (reported < 0 || reported >= kRandomTableSize)
        return false;
    const int32_t ahead = (reported - counter + kRandomTableSize) % kRandomTableSize;
    if (ahead > kResyncWindow && ahead < kRandomTableSize - kResyncWindow)
        return false;
    counter = reported;
    return true;
}

float PlayerRandomSequence::next_unit()
{
    return static_cast<float>(next() % kUnitModulus) / static_cast<float>(kUnitModulus);
}

}  // namespace zyn::wire
