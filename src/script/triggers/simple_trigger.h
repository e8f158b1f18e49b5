#pragma once
// Simple triggers: one block with an interval, or with a trigger code in
// place of the interval when it is -1 or less. Lists of them hold the
// campaign's simple_triggers.txt and the triggers of item kinds and scene
// prop kinds.
//
// Text form: <count> then per trigger: <interval> <block>
//
// Savegame form (little-endian): int32 count, then per trigger the int64
// stamp of its timer (clock ticks).

#include <cstdint>

#include "core/tasks/timer.h"
#include "script/interpreter/statement_block.h"
#include "script/triggers/trigger_store.h"

namespace zyn::core {
class FileStreamBase;
class TextFileReader;
}  // namespace zyn::core

namespace zyn::script {

struct SimpleTrigger {
    float interval = 0.0f;  // clock units between runs; <= -1: a trigger code instead
    StatementBlock block;   // "<prefix> Trigger [<index>]"
    core::Timer timer;      // stamp of the last run

    SimpleTrigger();  // timer on the application clock, stamped now

    [[nodiscard]] bool is_code_trigger() const { return interval <= -1.0f; }
    void set_clock(int32_t clock) { timer.init(clock); }  // stamped now
    [[nodiscard]] core::Timer& interval_timer() { return timer; }
    // Periodic: for a non-negative code, runs the block once `interval` has
    // passed since the last run and restamps. Code trigger: runs the block
    // when the code equals the rounded interval.
    void run(int32_t code);
};

// The Game's pending screens as whoever keeps them last left them: the kind
// of the one on top, -1 while none is pending. Main thread only.
struct PendingScreens {
    int32_t top_kind = -1;
};
PendingScreens& pending_screens();

class SimpleTriggerList : public TriggerStore<SimpleTrigger> {
public:
    explicit SimpleTriggerList(int32_t clock = 0) : TriggerStore(clock) {}

    // Reads the count and the triggers, replacing the list; timers on the
    // list's clock stamped now; blocks named with the prefix.
    void read(core::TextFileReader& reader, const char* name_prefix);

    // Runs every trigger in order. For a positive odd code the pass stops
    // after a trigger that left a screen of kind 18 on top of the Game's
    // pending screens (pending_screens()).
    void process(int32_t code);

    void save_state(core::FileStreamBase& writer) const;
    // False, with the load error logged, for a stored count above the
    // list's own (or negative) or a short stream.
    bool load_state(core::FileStreamBase& reader);

private:
    // The savegame form's fields, once for the writer and the reader (core/files/savegame_fields.h).
    template <class Io>
    bool transfer_state(Io& io);
};

}  // namespace zyn::script
