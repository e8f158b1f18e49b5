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
#include <memory>
#include <vector>

#include "core/timer.h"
#include "script/statement_block.h"

class FileStreamBase;
class TextFileReader;

// The trigger code an interval field stands for: floor(x), plus 1 when the
// fraction exceeds 0.5 (an exact half rounds down).
[[nodiscard]] int32_t round_trigger_code(float interval);

struct Trigger {
    enum State : int32_t { kWaiting = 0, kDelaying = 1, kRearming = 2 };

    float interval = 0.0f;  // clock units between checks (game hours on the campaign clock); <= -0.1: an event code
    float delay = 0.0f;     // clock units from the conditions holding to the consequences
    float rearm = 0.0f;     // clock units after the consequences before the next check
    int32_t state = kWaiting;
    StatementBlock conditions;    // "<prefix> Trigger [<index>] Conditions"
    StatementBlock consequences;  // "<prefix> Trigger [<index>] Consequences"
    Timer check_timer;
    Timer delay_timer;
    Timer rearm_timer;

    Trigger();  // waiting, every timer on the application clock stamped now

    [[nodiscard]] bool is_event_trigger() const { return interval <= -0.1f; }
};

class TriggerList {
public:
    explicit TriggerList(int32_t clock = 0) : m_clock(clock) {}
    ~TriggerList();
    TriggerList(const TriggerList&) = delete;
    TriggerList& operator=(const TriggerList&) = delete;

    // Reads the count and the triggers, replacing the list; every timer is
    // put on the list's clock and stamped now; blocks are named with the prefix.
    void read(TextFileReader& reader, const char* name_prefix);

    // One step of every trigger, in list order.
    void process(int32_t code);

    [[nodiscard]] bool has_trigger(int32_t code) const;
    // Moves each check stamp back by a random part of its interval so that
    // the periodic triggers of a new list do not all fire on the same frame.
    void randomize_timers();
    // Every timer, and the list, onto the mission clock, stamped now.
    void use_mission_clock();

    // Appends a copy; returns its index.
    int32_t add(const Trigger& trigger);
    // A negative index counts from the end (-1 is the last); false when out of range.
    bool remove(int32_t index);

    void save_state(FileStreamBase& writer) const;
    // A stored count above the list's own is the fatal load error; the first
    // stored-count triggers take the stored values, the rest keep theirs.
    // A short stream shows in the reader's own state.
    void load_state(FileStreamBase& reader);

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_triggers.size()); }
    [[nodiscard]] Trigger& get(int32_t index) { return *m_triggers[static_cast<size_t>(index)]; }
    [[nodiscard]] int32_t get_clock() const { return m_clock; }

private:
    void step(Trigger& trigger, int32_t code);
    // Keeps a trigger that leaves the list while the list is processed alive
    // until the pass ends: its blocks may be running.
    void retire(std::unique_ptr<Trigger> trigger);

    int32_t m_clock;
    // Held by pointer so that triggers keep their place while scripts add to the list.
    std::vector<std::unique_ptr<Trigger>> m_triggers;
    std::vector<std::unique_ptr<Trigger>> m_retired;
    int32_t m_processing = 0;  // nested process passes running now
};
