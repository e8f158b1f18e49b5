/*
 * Runs script blocks either on a time interval or when a matching code arrives, and keeps them in
 * a list that scripts may change while it is being run. read() builds the list from text, and
 * process() hands one code to the triggers in order. A trigger that leaves during a pass moves to
 * m_retired, and m_processing counts nested passes so that only the outermost one frees it.
 * Savegames hold just the timer stamps, so load_state() needs a filled list and matches triggers
 * by position.
 */
#include "script/simple_trigger.h"

#include <algorithm>

#include "core/crt_random.h"
#include "core/file_stream.h"
#include "core/game_clock.h"
#include "core/log.h"
#include "core/text_file_reader.h"
#include "script/script_host.h"
#include "script/script_interpreter.h"
#include "script/trigger.h"

namespace {

constexpr int32_t kReserveLimit = 4096;
constexpr int32_t kRandomSpread = 15817;
// A pending screen of this kind ends a pass of odd codes.
constexpr int32_t kStoppingScreenKind = 18;

}  // namespace

SimpleTrigger::SimpleTrigger() { timer.init(kApplicationClock); }

void SimpleTrigger::run(int32_t code)
{
    if (is_code_trigger()) {
        if (code == round_trigger_code(interval))
            run_statement_block(block, code, 0, 0, nullptr, nullptr);
        return;
    }
    // A negative code returns before the restamp, so events do not put off the next periodic run.
    if (code < 0 || !timer.has_elapsed(interval))
        return;
    // Restamped before the block runs, so a pass started from inside the block measures the
    // interval from now.
    timer.reset();
    run_statement_block(block, code, 0, 0, nullptr, nullptr);
}

SimpleTriggerList::~SimpleTriggerList() = default;

void SimpleTriggerList::read(TextFileReader& reader, const char* name_prefix)
{
    int32_t count = 0;
    reader.read_int(count);
    std::vector<std::unique_ptr<SimpleTrigger>> triggers;
    // The count comes straight from the text: a negative one would become a huge size_t, while
    // 5000 reserves 4096 and lets the vector grow.
    triggers.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
    for (int32_t i = 0; i < count; ++i) {
        SimpleTrigger& trigger = *triggers.emplace_back(std::make_unique<SimpleTrigger>());
        trigger.timer.init(m_clock);
        reader.read_float(trigger.interval);
        read_statement_block(trigger.block, reader);
        trigger.block.name = EngineString::format("%s Trigger [%d]", name_prefix, i);
    }
    // Old triggers go through retire() first, as the assignment below would destroy one whose
    // block is still running.
    for (std::unique_ptr<SimpleTrigger>& old : m_triggers)
        retire(std::move(old));
    m_triggers = std::move(triggers);
}

void SimpleTriggerList::process(int32_t code)
{
    const bool stops_on_screen = code > 0 && code % 2 == 1;
    ++m_processing;
    size_t i = 0;
    while (i < m_triggers.size()) {
        // The block may reallocate the vector or remove this trigger. retire() keeps the object
        // alive, so no new trigger can reuse its address and mislead the comparisons below.
        SimpleTrigger* const trigger = m_triggers[i].get();
        trigger->run(code);
        if (stops_on_screen && script_host().pending_screen_kind() == kStoppingScreenKind)
            break;
        // The block may have added or removed triggers: go on after this one
        // wherever it is now; when it left, its successor took its place.
        if (i < m_triggers.size() && m_triggers[i].get() == trigger) {
            ++i;
            continue;
        }
        const auto found =
            std::find_if(m_triggers.begin(), m_triggers.end(),
                         [trigger](const std::unique_ptr<SimpleTrigger>& t) { return t.get() == trigger; });
        if (found != m_triggers.end())
            i = static_cast<size_t>(found - m_triggers.begin()) + 1;
    }
    if (--m_processing == 0)
        m_retired.clear();
}

bool SimpleTriggerList::has_trigger(int32_t code) const
{
    return std::any_of(m_triggers.begin(), m_triggers.end(), [code](const std::unique_ptr<SimpleTrigger>& trigger) {
        // Periodic intervals are compared too: an interval of 24 answers true for code 24.
        return round_trigger_code(trigger->interval) == code;
    });
}

void SimpleTriggerList::randomize_timers()
{
    for (std::unique_ptr<SimpleTrigger>& trigger : m_triggers) {
        // The part lies in [0, 1). A crt_rand() of 20000 leaves 4183, about 0.264, so an interval
        // of 24 has its stamp moved back by about 6.3 units.
        const float part = static_cast<float>(crt_rand() % kRandomSpread) / static_cast<float>(kRandomSpread);
        trigger->timer.start -= static_cast<uint64_t>(clock_units_to_ticks(trigger->interval * part));
    }
}

void SimpleTriggerList::use_mission_clock()
{
    m_clock = kMissionClock;
    for (std::unique_ptr<SimpleTrigger>& trigger : m_triggers)
        trigger->timer.init(kMissionClock);
}

int32_t SimpleTriggerList::add(const SimpleTrigger& trigger)
{
    // The copy's timer is not put on m_clock here. Added during a pass, the trigger can still be
    // reached by it, as the loop rereads the size.
    m_triggers.push_back(std::make_unique<SimpleTrigger>(trigger));
    return count() - 1;
}

bool SimpleTriggerList::remove(int32_t index)
{
    const int32_t size = count();
    if (index < 0)
        index += size;
    if (index < 0 || index >= size)
        return false;
    const auto position = m_triggers.begin() + index;
    retire(std::move(*position));
    m_triggers.erase(position);
    return true;
}

void SimpleTriggerList::retire(std::unique_ptr<SimpleTrigger> trigger)
{
    // Outside a pass the parameter is the last owner, so the trigger is destroyed on return.
    if (m_processing > 0)
        m_retired.push_back(std::move(trigger));
}

void SimpleTriggerList::save_state(FileStreamBase& writer) const
{
    writer.write_int(count());
    for (const std::unique_ptr<SimpleTrigger>& trigger : m_triggers)
        writer.write_int64(static_cast<int64_t>(trigger->timer.start));
}

void SimpleTriggerList::load_state(FileStreamBase& reader)
{
    int32_t stored = 0;
    reader.read_int(stored);
    if (stored > count())
        fatal_error("Load error: Number of simple triggers in file: %d, exceeds %d", stored, count());
    for (int32_t i = 0; i < stored; ++i) {
        // A read past the end leaves its target as it was.
        Timer& timer = get(i).timer;
        int64_t stamp = static_cast<int64_t>(timer.start);
        reader.read_int64(stamp);
        timer.start = static_cast<uint64_t>(stamp);
    }
}
