/*
 * Drives script triggers through a cycle of waiting, delaying and re-arming, based on three timers
 * and the code given to each pass. read() fills a list from text, process() calls step() on its
 * triggers in order, and step() runs the condition and consequence blocks. Those blocks may change
 * the list, so removed triggers stay in m_retired until the outermost pass ends. Savegames carry
 * only states and stamps, so the list must be filled before load_state() matches them by position.
 */
#include "script/trigger.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "core/crt_random.h"
#include "core/file_stream.h"
#include "core/game_clock.h"
#include "core/log.h"
#include "core/text_file_reader.h"
#include "script/script_interpreter.h"

namespace {

// Triggers are appended as they are read, never pre-sized from the file's
// count, so a corrupt count ends in the reader's end-of-file error.
constexpr int32_t kReserveLimit = 4096;

// The spread of the random start: rand() % 15817 / 15817.
constexpr int32_t kRandomSpread = 15817;

bool run_block(StatementBlock& block, int32_t code)
{
    return run_statement_block(block, code, 0, 0, nullptr, nullptr);
}

}  // namespace

int32_t round_trigger_code(float interval)
{
    // Module text may hold any float: codes saturate at the int32 range (NaN gives 0).
    const float whole = std::floor(interval);
    // Written as a negated comparison so that NaN, which fails every comparison, enters this
    // branch too and ends at 0.
    if (!(whole > -2147483648.0f))
        return whole <= -2147483648.0f ? INT32_MIN : 0;
    // The literal rounds up to 2147483648 as a float. Anything below it is at most 2147483520, so
    // neither the cast nor the + 1 can overflow.
    if (whole >= 2147483647.0f)
        return INT32_MAX;
    const int32_t code = static_cast<int32_t>(whole);
    // For -1.4 the floor is -2 and the fraction 0.6, giving -1; for -1.5 the fraction is exactly
    // 0.5, giving -2.
    return interval - whole > 0.5f ? code + 1 : code;
}

Trigger::Trigger()
{
    check_timer.init(kApplicationClock);
    delay_timer.init(kApplicationClock);
    rearm_timer.init(kApplicationClock);
}

TriggerList::~TriggerList() = default;

void TriggerList::read(TextFileReader& reader, const char* name_prefix)
{
    int32_t count = 0;
    reader.read_int(count);
    std::vector<std::unique_ptr<Trigger>> triggers;
    triggers.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        Trigger& trigger = *triggers.emplace_back(std::make_unique<Trigger>());
        // The constructor put the timers on the application clock; these calls move them to the
        // list's clock.
        trigger.check_timer.init(m_clock);
        trigger.delay_timer.init(m_clock);
        trigger.rearm_timer.init(m_clock);
        reader.read_float(trigger.interval);
        reader.read_float(trigger.delay);
        reader.read_float(trigger.rearm);
        read_statement_block(trigger.conditions, reader);
        read_statement_block(trigger.consequences, reader);
        trigger.conditions.name = EngineString::format("%s Trigger [%d] Conditions", name_prefix, i);
        trigger.consequences.name = EngineString::format("%s Trigger [%d] Consequences", name_prefix, i);
    }
    // Old triggers are retired before the assignment, which would otherwise destroy one whose
    // block is still running.
    for (std::unique_ptr<Trigger>& old : m_triggers)
        retire(std::move(old));
    m_triggers = std::move(triggers);
}

// The three state tests run in sequence, not as alternatives, so one call can carry a trigger
// through several states. Re-arming and delays advance on any code; only the periodic check needs
// a non-negative one.
void TriggerList::step(Trigger& trigger, int32_t code)
{
    if (trigger.state == Trigger::kRearming && trigger.rearm_timer.has_elapsed(trigger.rearm)) {
        trigger.state = Trigger::kWaiting;
        // A periodic trigger waits a full check interval counted from here, while an event trigger
        // can already fire in this same step.
        trigger.check_timer.reset();
    }
    if (trigger.state == Trigger::kWaiting) {
        if (trigger.is_event_trigger()) {
            // An event trigger skips kDelaying, so its delay field has no effect.
            if (code == round_trigger_code(trigger.interval) && run_block(trigger.conditions, code)) {
                // State and stamp change before the consequences run, so a nested pass started by
                // them finds the trigger re-arming, not waiting.
                trigger.state = Trigger::kRearming;
                trigger.rearm_timer.reset();
                run_block(trigger.consequences, code);
            }
        } else if (code >= 0 && trigger.check_timer.has_elapsed(trigger.interval)) {
            // Restamped whatever the conditions return: when they fail, the next check comes a
            // full interval later.
            trigger.check_timer.reset();
            if (run_block(trigger.conditions, code)) {
                trigger.state = Trigger::kDelaying;
                trigger.delay_timer.reset();
            }
        }
    }
    // Also reached right after the conditions held above, so a delay that counts as elapsed at
    // once runs the consequences in this step.
    if (trigger.state == Trigger::kDelaying && trigger.delay_timer.has_elapsed(trigger.delay)) {
        trigger.state = Trigger::kRearming;
        trigger.rearm_timer.reset();
        run_block(trigger.consequences, code);
    }
}

void TriggerList::process(int32_t code)
{
    ++m_processing;
    size_t i = 0;
    while (i < m_triggers.size()) {
        // The object outlives its removal through retire(), so this address stays unique for the
        // comparisons below even if the vector reallocates.
        Trigger* const trigger = m_triggers[i].get();
        step(*trigger, code);
        // The blocks may have added or removed triggers: go on after this one
        // wherever it is now; when it left, its successor took its place.
        if (i < m_triggers.size() && m_triggers[i].get() == trigger) {
            ++i;
            continue;
        }
        const auto found = std::find_if(m_triggers.begin(), m_triggers.end(),
                                        [trigger](const std::unique_ptr<Trigger>& t) { return t.get() == trigger; });
        if (found != m_triggers.end())
            i = static_cast<size_t>(found - m_triggers.begin()) + 1;
    }
    // A nested pass leaves the retired triggers alone, since an outer step() may still be using
    // one.
    if (--m_processing == 0)
        m_retired.clear();
}

bool TriggerList::has_trigger(int32_t code) const
{
    // Periodic intervals are compared too: an interval of 24 answers true for code 24.
    return std::any_of(m_triggers.begin(), m_triggers.end(), [code](const std::unique_ptr<Trigger>& trigger) {
        return round_trigger_code(trigger->interval) == code;
    });
}

void TriggerList::randomize_timers()
{
    for (std::unique_ptr<Trigger>& trigger : m_triggers) {
        // The part lies in [0, 1): a remainder of 4183 gives about 0.264. Only the check stamp
        // moves; delay and re-arm times start later, from the trigger's own progress.
        const float part = static_cast<float>(crt_rand() % kRandomSpread) / static_cast<float>(kRandomSpread);
        trigger->check_timer.start -= static_cast<uint64_t>(clock_units_to_ticks(trigger->interval * part));
    }
}

void TriggerList::use_mission_clock()
{
    // The list's clock changes as well, so a later read() puts its triggers on the mission clock.
    m_clock = kMissionClock;
    for (std::unique_ptr<Trigger>& trigger : m_triggers) {
        trigger->check_timer.init(kMissionClock);
        trigger->delay_timer.init(kMissionClock);
        trigger->rearm_timer.init(kMissionClock);
    }
}

int32_t TriggerList::add(const Trigger& trigger)
{
    // The copy's timers are not put on m_clock here, so the caller's choice of clock matters.
    m_triggers.push_back(std::make_unique<Trigger>(trigger));
    return count() - 1;
}

bool TriggerList::remove(int32_t index)
{
    const int32_t size = count();
    if (index < 0)
        index += size;
    if (index < 0 || index >= size)
        return false;
    const auto position = m_triggers.begin() + index;
    // Ownership leaves the slot first; the erase then removes an empty pointer and cannot destroy
    // a running trigger.
    retire(std::move(*position));
    m_triggers.erase(position);
    return true;
}

void TriggerList::retire(std::unique_ptr<Trigger> trigger)
{
    if (m_processing > 0)
        m_retired.push_back(std::move(trigger));
}

void TriggerList::save_state(FileStreamBase& writer) const
{
    writer.write_int(count());
    for (const std::unique_ptr<Trigger>& trigger : m_triggers) {
        writer.write_int(trigger->state);
        writer.write_int64(static_cast<int64_t>(trigger->check_timer.start));
        writer.write_int64(static_cast<int64_t>(trigger->delay_timer.start));
        writer.write_int64(static_cast<int64_t>(trigger->rearm_timer.start));
    }
}

void TriggerList::load_state(FileStreamBase& reader)
{
    int32_t stored = 0;
    reader.read_int(stored);
    if (stored > count())
        fatal_error("Load error: Number of triggers in file: %d, exceeds %d", stored, count());
    // Fields must be read in the order save_state() writes them: state, check, delay, re-arm.
    for (int32_t i = 0; i < stored; ++i) {
        Trigger& trigger = get(i);
        // A read past the end leaves its target as it was.
        int64_t check = static_cast<int64_t>(trigger.check_timer.start);
        int64_t delay = static_cast<int64_t>(trigger.delay_timer.start);
        int64_t rearm = static_cast<int64_t>(trigger.rearm_timer.start);
        reader.read_int(trigger.state);
        reader.read_int64(check);
        reader.read_int64(delay);
        reader.read_int64(rearm);
        trigger.check_timer.start = static_cast<uint64_t>(check);
        trigger.delay_timer.start = static_cast<uint64_t>(delay);
        trigger.rearm_timer.start = static_cast<uint64_t>(rearm);
    }
}
