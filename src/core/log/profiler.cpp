/*
 * Appends timestamped events to a bit stream, with one shared state holding the stream, the name
 * table and the clock settings. Starting writes a header with the tick rate, the cost of a counter
 * read and the start time; stopping adds a trailer and closes the stream. In between, each
 * recording function returns at once unless profiling is on, then writes the event's kind bits, a
 * name id where the event has one, and the time. A name is defined in the stream before the first
 * event that refers to it.
 */
#include "core/log/profiler.h"

#include "core/files/zyn_bit_stream.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "core/user/user_file_writer.h"
#include "platform/clock/clock.h"

#include <cstring>
#include <initializer_list>
#include <unordered_map>

namespace zyn::core {

namespace {

constexpr uint32_t kMagic = 0xDEADCAFE;
constexpr uint32_t kHeaderValues[4] = {2, 5, 1136, 0};
constexpr int32_t kCalibrationRounds = 1000;

struct ProfilerState {
    bool profiling = false;
    ZYNBitStream stream;
    EngineString path;  // of the open file
    // Ids count from 0 within one file, so this table and next_name_id are reset together at each
    // start.
    std::unordered_map<EngineString, int32_t, EngineStringHash> names;
    int32_t next_name_id = 0;
    int64_t frequency = 0;        // counter ticks per second
    int64_t last_flush_time = 0;  // counter value
    int64_t flush_interval = 0;   // seconds
    ProfileCounterFunction read_counter = nullptr;
    int64_t counter_frequency = 0;  // of read_counter
};

// Built on first use, so the flush interval and the counter can be set before any profile starts.
ProfilerState& state()
{
    static ProfilerState profiler;
    return profiler;
}

int64_t read_counter()
{
    const ProfilerState& profiler = state();
    return profiler.read_counter ? profiler.read_counter() : platform::performance_counter();
}

// Chosen by the same test as read_counter(), so that ticks and ticks per second come from one
// clock.
int64_t read_frequency()
{
    const ProfilerState& profiler = state();
    return profiler.read_counter ? profiler.counter_frequency : platform::performance_frequency();
}

// Low word first: 0x100000002 is written as 2, then 1. The shift is done on the unsigned value, so
// a negative number keeps its bit pattern.
void write_int64(ZYNBitStream& stream, int64_t value)
{
    const uint64_t bits = static_cast<uint64_t>(value);
    stream.write_bits(static_cast<uint32_t>(bits), 32);
    stream.write_bits(static_cast<uint32_t>(bits >> 32), 32);
}

// The event kind's leading bits, first bit first.
void write_kind(ZYNBitStream& stream, std::initializer_list<uint32_t> bits)
{
    for (uint32_t bit : bits)
        stream.write_bits(bit, 1);
}

EngineString profile_path(const EngineString& module_name)
{
    const platform::LocalTime now = platform::get_local_time();
    return EngineString::format("%s-%02d.%02d.%02d-%02d.%02d.%02d.zynprfb", module_name.c_str(), now.day, now.month,
                                now.year % 100, now.hour, now.minute, now.second);
}

}  // namespace

bool g_profiler_running = false;

void start_profiling(const EngineString& module_name)
{
    ProfilerState& profiler = state();
    if (profiler.profiling)
        return;
    profiler.profiling = true;
    g_profiler_running = true;
    profiler.path = profile_path(module_name);
    if (!profiler.stream.open(profiler.path.c_str()))
        fatal_error("Profiling: failed to open file %s", profiler.path.c_str());
    log_message("Profiling: started (%s)", profiler.path.c_str());

    ZYNBitStream& stream = profiler.stream;
    stream.write_bits(kMagic, 32);
    for (uint32_t value : kHeaderValues)
        stream.write_bits(value, 16);

    profiler.frequency = read_frequency();
    // Averages the gap between two back-to-back reads. The division drops the fraction: 2500 ticks
    // over 1000 rounds give a cost of 2.
    int64_t total = 0;
    for (int32_t i = 0; i < kCalibrationRounds; ++i) {
        const int64_t first = read_counter();
        total += read_counter() - first;
    }
    const int64_t cost = total / kCalibrationRounds;

    profiler.next_name_id = 0;
    profiler.names.clear();

    write_int64(stream, profiler.frequency);
    write_int64(stream, cost);
    // Read after the calibration, so its rounds do not count as profiled time. The first flush
    // interval is measured from here too.
    const int64_t start = read_counter();
    write_int64(stream, start);
    profiler.last_flush_time = start;
}

void stop_profiling()
{
    ProfilerState& profiler = state();
    profiler.profiling = false;
    g_profiler_running = false;
    ZYNBitStream& stream = profiler.stream;
    if (!stream.is_open())
        return;
    const int64_t now = read_counter();
    // Taken before the padding, because its zero bits would otherwise read as events: 0,0 is a
    // block leave.
    const uint64_t event_bits = stream.total_bits();
    stream.pad_to_word();
    write_int64(stream, now);
    write_int64(stream, static_cast<int64_t>(event_bits));
    stream.write_bits(kMagic, 32);
    // The file is put in place only when whole: a full disk or a size limit
    // leaves no cut profile and says so.
    const bool saved = stream.close();
    log_message("Profiling: stopped");
    if (!saved)
        report_unsaved_file(profiler.path, std::strerror(stream.error()));
}

bool is_profiling() { return state().profiling; }

// Does not check that profiling is on; the callers here do so first. A new name writes its
// definition to the stream at once, and the id handed out must match the order of definitions: the
// first is 0, the next 1.
int32_t register_profile_name(const EngineString& name)
{
    ProfilerState& profiler = state();
    const auto found = profiler.names.find(name);
    if (found != profiler.names.end())
        return found->second;
    write_kind(profiler.stream, {1, 1});
    profiler.stream.write_string(name);
    const int32_t id = profiler.next_name_id++;
    profiler.names.emplace(name, id);
    return id;
}

void profile_frame_mark()
{
    ProfilerState& profiler = state();
    if (!profiler.profiling)
        return;
    write_kind(profiler.stream, {1, 0, 0});
    profiler.stream.write_delta(read_counter());
}

void record_profile_block_enter(const EngineString& block_name)
{
    ProfilerState& profiler = state();
    if (!profiler.profiling)
        return;
    // Must come before the kind bits: a new name's definition would otherwise land in the middle
    // of this event.
    const int32_t id = register_profile_name(block_name);
    write_kind(profiler.stream, {0, 1});
    profiler.stream.write_varint(static_cast<uint32_t>(id));
    profiler.stream.write_delta(read_counter());
}

void record_profile_block_leave(bool no_flush)
{
    ProfilerState& profiler = state();
    if (!profiler.profiling)
        return;
    const int64_t now = read_counter();
    write_kind(profiler.stream, {0, 0});
    profiler.stream.write_delta(now);
    if (no_flush || profiler.flush_interval <= 0 || profiler.frequency <= 0)
        return;
    // Whole seconds only: at 1000 ticks per second and an interval of 5, 4999 ticks give 4 and do
    // not flush, while 5000 do. The check above keeps the divisor positive.
    if ((now - profiler.last_flush_time) / profiler.frequency >= profiler.flush_interval) {
        profiler.stream.flush();
        profiler.last_flush_time = now;
    }
}

void profile_mark(const EngineString& name)
{
    ProfilerState& profiler = state();
    if (!profiler.profiling)
        return;
    const int32_t id = register_profile_name(name);
    write_kind(profiler.stream, {1, 0, 1});
    profiler.stream.write_varint(static_cast<uint32_t>(id));
    profiler.stream.write_delta(read_counter());
}

void set_profile_flush_interval(int64_t seconds) { state().flush_interval = seconds; }

void shutdown_profiler()
{
    stop_profiling();
    ProfilerState& profiler = state();
    profiler.names.clear();
    profiler.next_name_id = 0;
}

// Set this before starting: the frequency is read once, at the start, for the header and the flush
// timing. With a null counter the frequency given here is not used.
void set_profile_counter(ProfileCounterFunction read_counter, int64_t frequency)
{
    state().read_counter = read_counter;
    state().counter_frequency = frequency;
}

}  // namespace zyn::core
