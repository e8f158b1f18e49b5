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
#include <memory>
#include <vector>

#include "core/timer.h"
#include "script/statement_block.h"

class FileStreamBase;
class TextFileReader;

struct SimpleTrigger {
    float interval = 0.0f;  // clock units between runs; <= -1: a trigger code instead
    StatementBlock block;   // "<prefix> Trigger [<index>]"
    Timer timer;            // stamp of the last run

    SimpleTrigger();  // timer on the application clock, stamped now

    [[nodiscard]] bool is_code_trigger() const { return interval <= -1.0f; }
    // Periodic: for a non-negative code, runs the block once `interval` has
    // passed since the last run and restamps. Code trigger: runs the block
    // when the code equals the rounded interval.
    void run(int32_t code);
};

class SimpleTriggerList {
public:
    explicit SimpleTriggerList(int32_t clock = 0) : m_clock(clock) {}
    ~SimpleTriggerList();
    SimpleTriggerList(const SimpleTriggerList&) = delete;
    SimpleTriggerList& operator=(const SimpleTriggerList&) = delete;

    // Reads the count and the triggers, replacing the list; timers on the
    // list's clock stamped now; blocks named with the prefix.
    void read(TextFileReader& reader, const char* name_prefix);

    // Runs every trigger in order. For a positive odd code the pass stops
    // after a trigger that left a screen of kind 18 on top of the Game's
    // pending screens.
    void process(int32_t code);

    [[nodiscard]] bool has_trigger(int32_t code) const;
    void randomize_timers();
    void use_mission_clock();
    int32_t add(const SimpleTrigger& trigger);
    // A negative index counts from the end; false when out of range.
    bool remove(int32_t index);

    void save_state(FileStreamBase& writer) const;
    // A stored count above the list's own is the fatal load error.
    void load_state(FileStreamBase& reader);

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_triggers.size()); }
    [[nodiscard]] SimpleTrigger& get(int32_t index) { return *m_triggers[static_cast<size_t>(index)]; }
    [[nodiscard]] int32_t get_clock() const { return m_clock; }

private:
    // Keeps a trigger that leaves the list during a pass alive until the pass ends.
    void retire(std::unique_ptr<SimpleTrigger> trigger);

    int32_t m_clock;
    std::vector<std::unique_ptr<SimpleTrigger>> m_triggers;
    std::vector<std::unique_ptr<SimpleTrigger>> m_retired;
    int32_t m_processing = 0;
};
