#pragma once
// Seam: how a lower library calls up into a later one where the call graph
// truly cycles (the frame loop calling the game's tick, the graphics device
// calling the renderer, script hooks, operation executors). The lower library
// declares a small interface, a do-nothing default object and one Seam that
// holds it; the program's wiring replaces it with the real implementation.
// A seam always has a target, so no caller checks for null. Every seam is
// listed in all_seams(), so a test can check that the program set each one.
//
// A library may also put one of its own steps behind a seam whose default
// is that step, where tests and tools must watch or steer it (the mission's
// blade sweep and hit queue); the wiring leaves those at their defaults.
//
// The interface may also be a function type: the seam then holds a function
// pointer and get() is the function.

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace zyn::core {

class SeamBase {
public:
    explicit SeamBase(const char* name);  // lists the seam in all_seams()
    virtual ~SeamBase();
    SeamBase(const SeamBase&) = delete;
    SeamBase& operator=(const SeamBase&) = delete;

    [[nodiscard]] const char* name() const { return m_name; }
    [[nodiscard]] virtual bool holds_default() const = 0;
    virtual void restore_default() = 0;
    // A call that puts back what the seam holds now (tests restore seams with it).
    [[nodiscard]] virtual std::function<void()> restorer() = 0;

private:
    const char* m_name;
};

// Every seam made so far, in the order they were made. Each library makes
// its seams while the program starts, so the list is whole from main on.
const std::vector<SeamBase*>& all_seams();

// Counts the changes of what the seams lead to: every set of a seam, and
// every note_seam_change() of a target that changes what it answers (a Lua
// hook put on its first opcode). Code that keeps what it found through seams
// (the interpreter keeps each statement's operation handler) keeps the count
// it found it at and asks again once the count has moved.
extern std::atomic<uint32_t> g_seam_generation;
[[nodiscard]] inline uint32_t seam_generation() { return g_seam_generation.load(std::memory_order_relaxed); }
inline void note_seam_change() { g_seam_generation.fetch_add(1, std::memory_order_relaxed); }

template <class Interface>
class Seam final : public SeamBase {
public:
    Seam(const char* name, Interface& fallback) : SeamBase(name), m_default(&fallback), m_current(&fallback) {}

    // Any thread: the wiring sets the seams before the program starts its threads.
    [[nodiscard]] Interface& get() const { return *m_current.load(std::memory_order_acquire); }
    [[nodiscard]] Interface* current() const { return m_current.load(std::memory_order_acquire); }
    // Null restores the default.
    void set(Interface* implementation)
    {
        m_current.store(implementation != nullptr ? implementation : m_default, std::memory_order_release);
        note_seam_change();
    }

    [[nodiscard]] bool holds_default() const override { return current() == m_default; }
    void restore_default() override { set(nullptr); }
    [[nodiscard]] std::function<void()> restorer() override
    {
        Interface* const held = current();
        return [this, held] { set(held); };
    }

private:
    Interface* const m_default;
    std::atomic<Interface*> m_current;
};

}  // namespace zyn::core
