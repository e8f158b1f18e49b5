#pragma once
// The Sample module's actions.txt: every action number the battle code
// starts, each with sequences of the Sample's animations (the human's for
// the actions of men, the horse's for those of horses). Numbers without a
// part of their own are plain stands, so the table has no gap.

#include <cstdint>
#include <string>
#include <vector>

struct SampleSequence {
    float duration = 1.0f;  // seconds
    std::string anim;
    int32_t first_frame = 0;
    int32_t last_frame = 0;
    uint32_t flags = 0;       // sequence flags (blend byte, loop, events)
    uint32_t event_word = 0;  // four event times, a byte each (byte / 255)
    float displacement[3] = {0.0f, 0.0f, 0.0f};
    float ragdoll_delay = 0.0f;
};

struct SampleAction {
    std::string name;
    uint32_t flags = 0;          // action flags
    uint32_t channel_flags = 0;  // priority in bits 0..11 and the playback flags
    std::vector<SampleSequence> sequences;
    bool horse = false;  // plays on the horse's skeleton
};

// Actions 0 .. kSampleActionCount - 1.
constexpr int32_t kSampleActionCount = 570;

const std::vector<SampleAction>& sample_actions();

// The whole actions.txt.
std::string write_sample_actions();
