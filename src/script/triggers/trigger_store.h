#pragma once
// What trigger lists and simple-trigger lists share: triggers held by
// pointer in list order, so that each keeps its place while scripts add to
// the list; additions and removals by index while a pass may be running (a
// trigger that leaves during a pass stays alive until the pass ends, as its
// blocks may be running); a pass that goes on after the trigger it just ran
// wherever that trigger now stands; and the clock every timer of the list
// runs on.
//
// A trigger type T provides `float interval` (an event or trigger code when
// negative), `void set_clock(int32_t clock)` (every timer on the clock,
// stamped now) and `Timer& interval_timer()` (the timer its interval counts on).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/tasks/game_clock.h"

namespace zyn::core {
class Timer;
}

namespace zyn::script {

// The trigger code an interval field stands for: floor(x), plus 1 when the
// fraction exceeds 0.5 (an exact half rounds down).
[[nodiscard]] int32_t round_trigger_code(float interval);

// Moves the timer's stamp back by a random part of the interval
// (rand() % 15817 / 15817 of it) so that the periodic triggers of a new list
// do not all fire on the same frame.
void randomize_interval_timer(core::Timer& timer, float interval);

template <typename T>
class TriggerStore {
public:
    explicit TriggerStore(int32_t clock) : m_clock(clock) {}
    TriggerStore(const TriggerStore&) = delete;
    TriggerStore& operator=(const TriggerStore&) = delete;

    [[nodiscard]] int32_t count() const { return static_cast<int32_t>(m_triggers.size()); }
    [[nodiscard]] T& get(int32_t index) { return *m_triggers[static_cast<size_t>(index)]; }
    [[nodiscard]] int32_t get_clock() const { return m_clock; }

    // Whether a trigger's rounded interval is the code.
    [[nodiscard]] bool has_trigger(int32_t code) const
    {
        return std::any_of(m_triggers.begin(), m_triggers.end(), [code](const std::unique_ptr<T>& trigger) {
            return round_trigger_code(trigger->interval) == code;
        });
    }

    void randomize_timers()
    {
        for (std::unique_ptr<T>& trigger : m_triggers)
            randomize_interval_timer(trigger->interval_timer(), trigger->interval);
    }

    // Every timer, and the list, onto the mission clock, stamped now.
    void use_mission_clock()
    {
        m_clock = core::kMissionClock;
        for (std::unique_ptr<T>& trigger : m_triggers)
            trigger->set_clock(m_clock);
    }

    // Appends a copy; returns its index.
    int32_t add(const T& trigger)
    {
        m_triggers.push_back(std::make_unique<T>(trigger));
        return count() - 1;
    }

    // A negative index counts from the end (-1 is the last); false when out of range.
    bool remove(int32_t index)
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

    // Every trigger leaves the list, as a module's triggers do with it.
    void clear()
    {
        while (remove(-1)) {
        }
    }

protected:
    ~TriggerStore() = default;

    // Replaces the list with `count` new triggers, each on the list's clock
    // and filled by read_one(trigger, index). Triggers are appended as they
    // are read, never pre-sized from the file's count, so a corrupt count
    // ends in the reader's end-of-file error.
    template <typename ReadOne>
    void read_triggers(int32_t count, ReadOne read_one)
    {
        constexpr int32_t kReserveLimit = 4096;
        std::vector<std::unique_ptr<T>> triggers;
        triggers.reserve(static_cast<size_t>(std::clamp(count, 0, kReserveLimit)));
        for (int32_t i = 0; i < count; ++i) {
            T& trigger = *triggers.emplace_back(std::make_unique<T>());
            trigger.set_clock(m_clock);
            read_one(trigger, i);
        }
        for (std::unique_ptr<T>& old : m_triggers)
            retire(std::move(old));
        m_triggers = std::move(triggers);
    }

    // Calls step(trigger) for each trigger in list order until it answers
    // false. The blocks it runs may add or remove triggers: the pass goes on
    // after the trigger just run wherever it is now; when it left, its
    // successor took its place.
    template <typename Step>
    void run_pass(Step step)
    {
        ++m_processing;
        size_t i = 0;
        while (i < m_triggers.size()) {
            T* const trigger = m_triggers[i].get();
            if (!step(*trigger))
                break;
            if (i < m_triggers.size() && m_triggers[i].get() == trigger) {
                ++i;
                continue;
            }
            const auto found = std::find_if(m_triggers.begin(), m_triggers.end(),
                                            [trigger](const std::unique_ptr<T>& t) { return t.get() == trigger; });
            if (found != m_triggers.end())
                i = static_cast<size_t>(found - m_triggers.begin()) + 1;
        }
        if (--m_processing == 0)
            m_retired.clear();
    }

    [[nodiscard]] const std::vector<std::unique_ptr<T>>& triggers() const { return m_triggers; }

private:
    void retire(std::unique_ptr<T> trigger)
    {
        if (m_processing > 0)
            m_retired.push_back(std::move(trigger));
    }

    int32_t m_clock;
    std::vector<std::unique_ptr<T>> m_triggers;
    std::vector<std::unique_ptr<T>> m_retired;
    int32_t m_processing = 0;  // nested passes running now
};

}  // namespace zyn::script
