/*
 * Moves quests through their states and tells the player with a message and a sound. Each entry
 * point finds the quest through the current game and does nothing when there is no game or no such
 * quest. Completion needs the running bit that start_quest sets, while success, failure,
 * conclusion and cancelling are accepted in any state. Taking a quest shows its message directly;
 * the other changes go through queue_notice.
 */
#include "campaign/economy/quest_notifications.h"

#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "sound/sound_system.h"
#include "ui/manager/ui_manager.h"

namespace zyn::campaign {

namespace {

constexpr uint32_t kQuestNewsColour = 0xFFD0F0C8;
constexpr uint32_t kQuestSuccessColour = 0xFF90FF28;
constexpr uint32_t kQuestEndColour = 0xFFD02028;

enum QuestSound : int32_t {
    kQuestTakenSound = 2,
    kQuestCompletedSound = 3,
    kQuestSucceededSound = 4,
    kQuestConcludedSound = 5,
    kQuestFailedSound = 6,
    kQuestCancelledSound = 7,
};

// The original text must contain one %s, which notice_text fills with the quest's name.
struct QuestNotice {
    const char* key;
    const char* original;
    uint32_t colour;
    int32_t sound;
};

constexpr QuestNotice kTakenNotice{"ui_new_quest_taken", "New quest taken: %s", kQuestNewsColour, kQuestTakenSound};
constexpr QuestNotice kCompletedNotice{"ui_quest_completed_value", "Quest completed: %s", kQuestNewsColour,
                                       kQuestCompletedSound};
constexpr QuestNotice kSucceededNotice{"ui_quest_succeeded_value", "Quest succeeded: %s", kQuestSuccessColour,
                                       kQuestSucceededSound};
constexpr QuestNotice kFailedNotice{"ui_quest_failed_value", "Quest failed: %s", kQuestEndColour, kQuestFailedSound};
constexpr QuestNotice kCancelledNotice{"ui_quest_cancelled_value", "Quest cancelled: %s", kQuestEndColour,
                                       kQuestCancelledSound};
constexpr QuestNotice kConcludedNotice{"ui_quest_concluded_value", "Quest concluded: %s", kQuestEndColour,
                                       kQuestConcludedSound};

Quest* find_game_quest(int32_t index)
{
    Game* campaign = game();
    return campaign ? campaign->find_quest(index) : nullptr;
}

bool is_repeatable(const Quest& quest) { return (quest.flags & kQuestRepeatable) != 0; }

core::EngineString notice_text(const QuestNotice& notice, const Quest& quest)
{
    return localize_with_text(notice.key, notice.original, quest.get_name());
}

// Queued behind the lines of this frame; the sound plays at once.
void queue_notice(const QuestNotice& notice, const Quest& quest)
{
    ui::ui_manager().queue_message(notice_text(notice, quest), notice.colour);
    sound::sound_system().play_engine_sound(notice.sound);
}

}  // namespace

void start_quest(int32_t index, int32_t value)
{
    Quest* quest = find_game_quest(index);
    if (!quest)
        return;
    // The value and time are stored before the running test, so starting a running quest again
    // refreshes both even when no new notice follows.
    quest->progress_a = value;
    // game() needs no null test here, because find_game_quest returns a quest only when a game
    // exists.
    quest->progress_value = game()->campaign_timer.get_elapsed_seconds();
    if (!is_repeatable(*quest) && (quest->status & kQuestRunning) != 0)
        return;
    ui::ui_manager().display_message(notice_text(kTakenNotice, *quest), kTakenNotice.colour);
    sound::sound_system().play_engine_sound(kTakenNotice.sound);
    // A plain assignment, so bits from an earlier round such as completed or failed are dropped.
    quest->status = kQuestRunning;
}

void complete_quest(int32_t index)
{
    Quest* quest = find_game_quest(index);
    if (!quest)
        return;
    const bool repeatable = is_repeatable(*quest);
    if (!repeatable && (quest->status & kQuestCompleted) != 0)
        return;
    if ((quest->status & kQuestRunning) == 0)
        return;
    // Failure was already announced by fail_quest, so a second notice is held back; the status
    // below still changes.
    if ((quest->status & kQuestFailed) == 0)
        queue_notice(kCompletedNotice, *quest);
    // A repeatable quest goes back to zero. Otherwise running is exchanged for completed and the
    // rest is kept: 0x100 becomes 0x200, and a failed, concluded 0x1900 becomes 0x1A00.
    if (repeatable)
        quest->status = 0;
    else
        quest->status = (quest->status & ~kQuestRunning) | kQuestCompleted;
}

void succeed_quest(int32_t index)
{
    if (Quest* quest = find_game_quest(index)) {
        // The running bit is left alone, so a succeeded quest can still be passed to
        // complete_quest.
        quest->status |= kQuestSucceeded | kQuestConcluded;
        queue_notice(kSucceededNotice, *quest);
    }
}

void fail_quest(int32_t index)
{
    if (Quest* quest = find_game_quest(index)) {
        quest->status |= kQuestFailed | kQuestConcluded;
        queue_notice(kFailedNotice, *quest);
    }
}

void cancel_quest(int32_t index)
{
    if (Quest* quest = find_game_quest(index)) {
        // Clearing everything also removes the running bit, so complete_quest ignores the quest
        // until it is started again.
        quest->status = 0;
        queue_notice(kCancelledNotice, *quest);
    }
}

void conclude_quest(int32_t index)
{
    if (Quest* quest = find_game_quest(index)) {
        // Marks the end without deciding between success and failure; bits already set stay.
        quest->status |= kQuestConcluded;
        queue_notice(kConcludedNotice, *quest);
    }
}

}  // namespace zyn::campaign
