#pragma once
// Quest state changes with what the player is told: a message line in the
// quest's colour and the quest sound of the change.
//
// Status bits: running, completed, succeeded, failed, concluded. A
// repeatable quest may be taken again while it runs, and its completion
// clears its status for the next time.

#include <cstdint>

namespace zyn::campaign {

constexpr uint32_t kQuestRunning = 0x100;
constexpr uint32_t kQuestCompleted = 0x200;
constexpr uint32_t kQuestSucceeded = 0x400;
constexpr uint32_t kQuestFailed = 0x800;
constexpr uint32_t kQuestConcluded = 0x1000;
constexpr uint32_t kQuestRepeatable = 0x2;  // of the quest's flags

// Takes the quest with its progress value and the hour it was taken; a
// quest that is not repeatable and already running is not taken again.
void start_quest(int32_t quest, int32_t value);
// A running quest (and, unless repeatable, not completed yet) completes;
// a failed one silently.
void complete_quest(int32_t quest);
void succeed_quest(int32_t quest);
void fail_quest(int32_t quest);
void cancel_quest(int32_t quest);
void conclude_quest(int32_t quest);

}  // namespace zyn::campaign
