/*
 * Steps each trigger through waiting, delaying and re-arming, and runs its statement blocks on the
 * way. The owner's code reaches every trigger through process, run_pass and step; each trigger
 * keeps its own state and three timers, so triggers progress independently. Polled triggers pass
 * through all three states, while event triggers go straight from waiting to re-arming. Saving and
 * loading share one field walk, so both sides agree on the order, and loading expects a list that
 * has already been read.
 */
#include "script/triggers/trigger.h"

#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::script {

namespace {

// The result decides whether conditions hold; for consequences it is ignored.
bool run_block(StatementBlock& block, int32_t code) { return run_statement_block(block, code, 0, 0, nullptr, nullptr); }

}  // namespace

// Only a starting clock: TriggerList::read moves each new trigger to the list's clock, while add()
// copies the timers as they stand.
Trigger::Trigger() { set_clock(core::kApplicationClock); }

void Trigger::set_clock(int32_t clock)
{
    check_timer.init(clock);
    delay_timer.init(clock);
    rearm_timer.init(clock);
}

void TriggerList::read(core::TextFileReader& reader, const char* name_prefix)
{
    int32_t count = 0;
    reader.read_int(count);
    read_triggers(count, [&reader, name_prefix](Trigger& trigger, int32_t i) {
        reader.read_float(trigger.interval);
        reader.read_float(trigger.delay);
        reader.read_float(trigger.rearm);
        read_statement_block(trigger.conditions, reader);
        read_statement_block(trigger.consequences, reader);
        trigger.conditions.name = core::EngineString::format("%s Trigger [%d] Conditions", name_prefix, i);
        trigger.consequences.name = core::EngineString::format("%s Trigger [%d] Consequences", name_prefix, i);
    });
}

void TriggerList::step(Trigger& trigger, int32_t code)
{
    // Tested first, so a trigger whose re-arm time is over can answer an event in this same step.
    // Resetting check_timer makes a polled trigger count its interval from now, not from its last
    // check.
    if (trigger.state == Trigger::kRearming && trigger.rearm_timer.has_elapsed(trigger.rearm)) {
        trigger.state = Trigger::kWaiting;
        trigger.check_timer.reset();
    }
    if (trigger.state == Trigger::kWaiting) {
        if (trigger.is_event_trigger()) {
            // An interval of -24.6 has floor -25 and fraction 0.4, so it answers code -25. When
            // the conditions fail the state stays waiting, and the next such event tries again.
            if (code == round_trigger_code(trigger.interval) && run_block(trigger.conditions, code)) {
                // State and stamp change before the consequences run, so a nested pass started by
                // that block finds the trigger already re-arming.
                trigger.state = Trigger::kRearming;
                trigger.rearm_timer.reset();
                run_block(trigger.consequences, code);
            }
        } else if (code >= 0 && trigger.check_timer.has_elapsed(trigger.interval)) {
            // Reset whether or not the conditions hold, so a failed check also waits a full
            // interval.
            trigger.check_timer.reset();
            if (run_block(trigger.conditions, code)) {
                trigger.state = Trigger::kDelaying;
                trigger.delay_timer.reset();
            }
        }
    }
    // Not an else branch: a delay that has already elapsed lets the consequences run in the step
    // that met the conditions. The conditions are not tested again, and event codes advance this
    // state too.
    if (trigger.state == Trigger::kDelaying && trigger.delay_timer.has_elapsed(trigger.delay)) {
        trigger.state = Trigger::kRearming;
        trigger.rearm_timer.reset();
        run_block(trigger.consequences, code);
    }
}

void TriggerList::process(int32_t code)
{
    run_pass([code](Trigger& trigger) {
        step(trigger, code);
        return true;
    });
}

// The one field order of the savegame form; a reader stops at a stored
// count above the list's own.
template <class Io>
bool TriggerList::transfer_state(Io& io)
{
    int32_t stored = Io::kReading ? 0 : count();
    io.i32(stored);
    // Must come before the loop, because get() does not check its index. With 12 triggers in the
    // list, a stored 10 fills the first ten and a stored 13 is refused before any trigger changes.
    if (Io::kReading && (stored < 0 || stored > count())) {
        core::log_warning("Load error: Number of triggers in file: %d, exceeds %d", stored, count());
        return false;
    }
    for (int32_t i = 0; i < stored; ++i) {
        Trigger& trigger = get(i);
        io.i32(trigger.state);
        io.u64(trigger.check_timer.start);
        io.u64(trigger.delay_timer.start);
        io.u64(trigger.rearm_timer.start);
    }
    return true;
}

void TriggerList::save_state(core::FileStreamBase& writer) const
{
    core::SaveFieldWriter io(writer);
    (void)const_cast<TriggerList&>(*this).transfer_state(io);  // the writer only reads the fields
}

bool TriggerList::load_state(core::FileStreamBase& reader)
{
    core::SaveFieldReader io(reader);
    // Nothing is rolled back on failure: triggers filled before the stream ran short keep what
    // they took.
    return transfer_state(io) && io.is_ok();
}

}  // namespace zyn::script
