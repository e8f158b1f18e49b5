#pragma once
// Triggers: a conditions block and a consequences block with three times: a
// check interval, a delay from the conditions holding to the consequences,
// and a re-arm time before the trigger may be checked again. A trigger whose
// interval is -0.1 or less fires on the event of that (rounded) code instead.
// A TriggerList holds one owner's triggers (the campaign's triggers.txt, each
// mission template); the owner processes it once a frame with a
// non-negative code and with an event's negative code when that event happens.
//
// Text form: <count> then per trigger: <interval> <delay> <re-arm>
//   <conditions block> <consequences block>
//
// Savegame form (little-endian):
//   int32 count
//   per trigger: int32 state, int64 check stamp, int64 delay stamp, int64 re-arm stamp
// (clock ticks; clocks, times and blocks are not saved)

#include <cstdint>

#include "core/tasks/timer.h"
#include "script/interpreter/statement_block.h"
#include "script/triggers/trigger_store.h"

namespace zyn::core {
class FileStreamBase;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::script {

struct Trigger {
    enum State : int32_t { kWaiting = 0, kDelaying = 1, kRearming = 2 };

    float interval = 0.0f;  // clock units between checks (game hours on the campaign clock); <= -0.1: an event code
    float delay = 0.0f;     // clock units from the conditions holding to the consequences
    float rearm = 0.0f;     // clock units after the consequences before the next check
    int32_t state = kWaiting;
    StatementBlock conditions;    // "<prefix> Trigger [<index>] Conditions"
    StatementBlock consequences;  // "<prefix> Trigger [<index>] Consequences"
    core::Timer check_timer;
    core::Timer delay_timer;
    core::Timer rearm_timer;

    Trigger();  // waiting, every timer on the application clock stamped now

    [[nodiscard]] bool is_event_trigger() const { return interval <= -0.1f; }
    void set_clock(int32_t clock);  // every timer, stamped now
    [[nodiscard]] core::Timer& interval_timer() { return check_timer; }
};

class TriggerList : public TriggerStore<Trigger> {
public:
    explicit TriggerList(int32_t clock = 0) : TriggerStore(clock) {}

    // Reads the count and the triggers, replacing the list; every timer is
    // put on the list's clock and stamped now; blocks are named with the prefix.
    void read(core::TextFileReader& reader, const char* name_prefix);

    // One step of every trigger, in list order.
    void process(int32_t code);

    void save_state(core::FileStreamBase& writer) const;
    // False, with the load error logged, for a stored count above the
    // list's own (or negative) or a short stream; the first stored-count
    // triggers take the stored values, the rest keep theirs.
    bool load_state(core::FileStreamBase& reader);

private:
    static void step(Trigger& trigger, int32_t code);
    // The savegame form's fields, once for the writer and the reader (core/files/savegame_fields.h).
    template <class Io>
    bool transfer_state(Io& io);
};

}  // namespace zyn::script
