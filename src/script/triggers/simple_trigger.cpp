/*
 * Runs script blocks on an interval or on a matching code, with the list handling left to the
 * TriggerStore base. read() and process() pass it lambdas that fill or run one trigger. A pass can
 * end early depending on the shared pending_screens() record, which must therefore be up to date
 * when a block returns. Saving and loading share transfer_state(), which keeps their field order
 * identical.
 */
#include "script/triggers/simple_trigger.h"

#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "script/interpreter/script_interpreter.h"

namespace zyn::script {

namespace {

// A pending screen of this kind ends a pass of odd codes.
constexpr int32_t kStoppingScreenKind = 18;

}  // namespace

PendingScreens& pending_screens()
{
    static PendingScreens screens;
    return screens;
}

SimpleTrigger::SimpleTrigger() { set_clock(core::kApplicationClock); }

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
    timer.reset();
    run_statement_block(block, code, 0, 0, nullptr, nullptr);
}

void SimpleTriggerList::read(core::TextFileReader& reader, const char* name_prefix)
{
    int32_t count = 0;
    reader.read_int(count);
    read_triggers(count, [&reader, name_prefix](SimpleTrigger& trigger, int32_t i) {
        reader.read_float(trigger.interval);
        read_statement_block(trigger.block, reader);
        trigger.block.name = core::EngineString::format("%s Trigger [%d]", name_prefix, i);
    });
}

void SimpleTriggerList::process(int32_t code)
{
    // Codes 1, 3 and 5 can stop a pass; 0, even and negative codes cannot.
    const bool stops_on_screen = code > 0 && code % 2 == 1;
    run_pass([code, stops_on_screen](SimpleTrigger& trigger) {
        trigger.run(code);
        // Tested after the trigger has run, so the one that brought up the screen completes and
        // only later ones are skipped.
        return !(stops_on_screen && pending_screens().top_kind == kStoppingScreenKind);
    });
}

// The one field order of the savegame form; a reader stops at a stored
// count above the list's own.
template <class Io>
bool SimpleTriggerList::transfer_state(Io& io)
{
    // When writing, this is the count to store; when reading, it starts at 0 and is replaced from
    // the stream.
    int32_t stored = Io::kReading ? 0 : count();
    io.i32(stored);
    // Refused before any stamp is touched, as get() does no range check. A smaller count is
    // accepted, and the remaining triggers keep their stamps.
    if (Io::kReading && (stored < 0 || stored > count())) {
        core::log_warning("Load error: Number of simple triggers in file: %d, exceeds %d", stored, count());
        return false;
    }
    for (int32_t i = 0; i < stored; ++i)
        io.u64(get(i).timer.start);
    return true;
}

void SimpleTriggerList::save_state(core::FileStreamBase& writer) const
{
    core::SaveFieldWriter io(writer);
    (void)const_cast<SimpleTriggerList&>(*this).transfer_state(io);  // the writer only reads the fields
}

bool SimpleTriggerList::load_state(core::FileStreamBase& reader)
{
    core::SaveFieldReader io(reader);
    // is_ok() is asked last, so it covers the stamps as well as the count.
    return transfer_state(io) && io.is_ok();
}

}  // namespace zyn::script
