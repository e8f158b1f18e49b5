#include "extension/lua/lua_budget.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <lua.hpp>

#include "config/application_settings.h"

namespace zyn::extension {

using Clock = std::chrono::steady_clock;

// Per state, the user data of its allocator, so the hook finds it through the state.
struct LuaBudget {
    lua_State* state = nullptr;  // the main thread, for setting the hook
    size_t used = 0;             // bytes the state holds
    size_t limit = 0;            // bytes, set when the outermost call starts
    int32_t limit_mb = 0;
    int32_t time_ms = 0;
    int32_t depth = 0;            // calls into Lua in progress, nested ones included
    int32_t calls_through_c = 0;  // [0, kMaxNestedCallsThroughC]
    Clock::time_point deadline;
    bool spent = false;                // the outermost call has run past its deadline
    bool last_call_over_time = false;  // the last outermost call ended stopped by its deadline
};

namespace {

// The hook reads the clock and the memory count once per this many
// instructions: a few microseconds apart, so a script stops well within a
// millisecond of its deadline, and still too rare to cost much.
constexpr int kInstructionsPerCheck = 1000;
constexpr size_t kBytesPerMegabyte = size_t{1024} * 1024;
// Growth made of small blocks is stopped by the hook at the limit. Only a
// large block can outgrow the limit between two checks (a string built in one
// library call), so only large blocks are refused, at the limit and a half:
// far enough above it that the hook stops ordinary growth first, with the
// script's line. The engine's own small pushes between nested calls never
// fail: a failure there would unwind through engine code.
constexpr size_t kLargeBlock = 64 * 1024;
constexpr size_t kHardLimitShare = 2;

void* bounded_alloc(void* user_data, void* block, size_t old_size, size_t new_size)
{
    auto* budget = static_cast<LuaBudget*>(user_data);
    if (block == nullptr)
        old_size = 0;
    if (new_size == 0) {
        std::free(block);
        budget->used -= old_size;
        return nullptr;
    }
    if (budget->depth > 0 && new_size > old_size && new_size - old_size >= kLargeBlock &&
        budget->used - old_size + new_size > budget->limit + budget->limit / kHardLimitShare)
        return nullptr;
    void* moved = std::realloc(block, new_size);
    if (moved != nullptr)
        budget->used = budget->used - old_size + new_size;
    return moved;
}

LuaBudget* budget_of(lua_State* L)
{
    void* user_data = nullptr;
    return lua_getallocf(L, &user_data) == bounded_alloc ? static_cast<LuaBudget*>(user_data) : nullptr;
}

constexpr const char* kOverTime = "ran over its time budget of";
constexpr const char* kTooDeep = "nests calls through C functions deeper than";
constexpr const char* kOverMemory = "went over the Lua memory limit of";

void check_budget(lua_State* L, lua_Debug*);

// Pushes "<chunk>:<line>: stopped: the script <what> <amount> <unit>" for the
// innermost Lua function that is running (a C function has no line).
void push_stop_message(lua_State* L, const char* what, int32_t amount, const char* unit)
{
    lua_Debug where{};
    for (int level = 0; lua_getstack(L, level, &where) != 0; ++level) {
        if (lua_getinfo(L, "Sl", &where) != 0 && where.currentline > 0) {
            lua_pushfstring(L, "%s:%d: stopped: the script %s %d %s", where.short_src, where.currentline, what, amount,
                            unit);
            return;
        }
    }
    lua_pushfstring(L, "?: stopped: the script %s %d %s", what, amount, unit);
}

// Once the deadline has passed every instruction stops: a script that
// catches the error gets no further than its next instruction.
bool check_deadline(LuaBudget& budget)
{
    if (!budget.spent && budget.depth > 0 && Clock::now() >= budget.deadline) {
        budget.spent = true;
        lua_sethook(budget.state, check_budget, LUA_MASKCOUNT, 1);
    }
    return budget.spent;
}

void check_budget(lua_State* L, lua_Debug*)
{
    LuaBudget* budget = budget_of(L);
    if (budget == nullptr || budget->depth == 0)
        return;
    if (check_deadline(*budget)) {
        push_stop_message(L, kOverTime, budget->time_ms, "ms");
        lua_error(L);
    }
    if (budget->used > budget->limit) {
        // Garbage counts until it is collected; only what is still in use
        // after a full collection is over the limit.
        lua_gc(L, LUA_GCCOLLECT, 0);
        if (budget->used > budget->limit) {
            push_stop_message(L, kOverMemory, budget->limit_mb, "MB");
            lua_error(L);
        }
    }
}

void start_budget(LuaBudget& budget)
{
    budget.time_ms = std::max(config::settings::general.iLuaTimeBudgetMs, 1);
    budget.limit_mb = std::max(config::settings::general.iLuaMemoryLimitMB, 1);
    budget.limit = static_cast<size_t>(budget.limit_mb) * kBytesPerMegabyte;
    budget.deadline = Clock::now() + std::chrono::milliseconds(budget.time_ms);
    budget.spent = false;
}

void end_budget(lua_State* L, LuaBudget& budget)
{
    if (budget.spent)
        lua_sethook(L, check_budget, LUA_MASKCOUNT, kInstructionsPerCheck);
    budget.spent = false;
    // What a stopped script left behind goes now, so the next call starts with room.
    if (budget.used > budget.limit)
        lua_gc(L, LUA_GCCOLLECT, 0);
}

// "<chunk>:<line defined>" of the function at `index`.
std::string function_place(lua_State* L, int index)
{
    lua_Debug where{};
    if (!lua_isfunction(L, index))
        return "?";
    lua_pushvalue(L, index);
    if (lua_getinfo(L, ">S", &where) == 0)
        return "?";
    std::string place = where.short_src;
    if (where.linedefined > 0)
        place += ":" + std::to_string(where.linedefined);
    return place;
}

// What an unprotected error leaves: LuaJIT exits after this returns.
int report_panic(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", text != nullptr ? text : "");
    return 0;
}

}  // namespace

lua_State* new_bounded_lua_state()
{
    auto* budget = new LuaBudget;
    lua_State* L = lua_newstate(bounded_alloc, budget);
    if (L == nullptr) {
        delete budget;
        return nullptr;
    }
    budget->state = L;
    lua_atpanic(L, report_panic);
    lua_sethook(L, check_budget, LUA_MASKCOUNT, kInstructionsPerCheck);
    return L;
}

void close_bounded_lua_state(lua_State* L)
{
    if (L == nullptr)
        return;
    LuaBudget* budget = budget_of(L);
    lua_close(L);
    delete budget;
}

int bounded_lua_pcall(lua_State* L, int nargs, int nresults, int handler)
{
    LuaBudget* budget = budget_of(L);
    if (budget == nullptr)
        return lua_pcall(L, nargs, nresults, handler);
    // A copy of the function stays below it, to name the script should the
    // allocator refuse it memory (that error comes without a place).
    const int function = lua_gettop(L) - nargs;
    if (budget->calls_through_c >= kMaxNestedCallsThroughC) {
        const std::string place = function_place(L, function);
        lua_settop(L, function - 1);
        lua_pushfstring(L, "%s: stopped: the script %s %d levels", place.c_str(), kTooDeep, kMaxNestedCallsThroughC);
        return LUA_ERRRUN;
    }
    lua_pushvalue(L, function);
    lua_insert(L, function);
    if (budget->depth++ == 0) {
        start_budget(*budget);
        budget->last_call_over_time = false;
    }
    ++budget->calls_through_c;
    const int status = lua_pcall(L, nargs, nresults, handler);
    --budget->calls_through_c;
    if (--budget->depth == 0) {
        budget->last_call_over_time = status != 0 && budget->spent;
        end_budget(L, *budget);
    }
    // Stopped in a library function that a tail call reached, no Lua
    // function on the stack had a line to give: the function called names it.
    static constexpr char kNoPlace[] = "?: stopped: ";
    const char* message = status == LUA_ERRRUN && lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
    if (message != nullptr && std::strncmp(message, kNoPlace, sizeof(kNoPlace) - 1) == 0) {
        const std::string place = function_place(L, function);
        lua_pushfstring(L, "%s:%s", place.c_str(), message + 2);
        lua_remove(L, -2);
    }
    if (status == LUA_ERRMEM) {
        lua_pop(L, 1);
        if (budget->depth > 0)
            lua_gc(L, LUA_GCCOLLECT, 0);
        const std::string place = function_place(L, function);
        lua_pushfstring(L, "%s: stopped: the script %s %d MB", place.c_str(), kOverMemory, budget->limit_mb);
    }
    lua_remove(L, function);
    return status;
}

CallThroughC::CallThroughC(lua_State* L) : m_budget(budget_of(L))
{
    if (m_budget == nullptr)
        return;
    if (m_budget->calls_through_c >= kMaxNestedCallsThroughC) {
        m_budget = nullptr;
        push_stop_message(L, kTooDeep, kMaxNestedCallsThroughC, "levels");
        lua_error(L);
    }
    ++m_budget->calls_through_c;
}

CallThroughC::~CallThroughC()
{
    if (m_budget != nullptr)
        --m_budget->calls_through_c;
}

LuaBudget* lua_budget(lua_State* L) { return budget_of(L); }

bool lua_call_ran_over_time(lua_State* L)
{
    const LuaBudget* budget = budget_of(L);
    return budget != nullptr && budget->last_call_over_time;
}

bool lua_time_budget_spent(LuaBudget* budget) { return budget != nullptr && check_deadline(*budget); }

int raise_over_time_budget(lua_State* L)
{
    const LuaBudget* budget = budget_of(L);
    push_stop_message(L, kOverTime, budget != nullptr ? budget->time_ms : 0, "ms");
    return lua_error(L);
}

}  // namespace zyn::extension
