#pragma once
// The profiler: while switched on, it records a stream of timestamped events
// (frame starts, entries into and exits from script statement blocks, named
// marks) into "<module>-<dd.mm.yy-HH.MM.SS>.zynprfb" in the current folder,
// for an outside viewer. Main thread only.
//
// File layout (bit offsets; packing as in core/files/zyn_bit_stream.h):
//   0    32  magic 0xDEADCAFE (bytes FE CA AD DE)
//   32   16  2        48  16  5        64  16  1136        80  16  0
//   96   64  counter frequency, ticks per second (low word, high word)
//   160  64  calibrated cost of one counter read, in ticks (low, high)
//   224  64  counter value at the start (low, high)
//   288      events, unaligned, kind given by their first bits:
//            1,0,0 frame start, time
//            0,1   block entered, name id (varint), time
//            0,0   block left, time
//            1,0,1 mark, name id (varint), time
//            1,1   name definition, string; gives the next id (0, 1, ...)
//                  and comes just before the first event that uses it
//   trailer, after the last partial word is padded with zero bits:
//            32-bit fields: counter at the stop (low, high), bits written
//            before the padding (low, high), 0xDEADCAFE

#include <cstdint>

namespace zyn::core {

class EngineString;

// Opens a new profile file and writes its header; ignored while profiling.
// A file that cannot be opened is a fatal error.
void start_profiling(const EngineString& module_name);
// Completes and closes the file; ignored while not profiling.
void stop_profiling();
[[nodiscard]] bool is_profiling();

void profile_frame_mark();
// Whether a profile is being written (is_profiling), kept in a plain flag so
// that the calls below cost one predictable branch when it is not.
extern bool g_profiler_running;
void record_profile_block_enter(const EngineString& block_name);
void record_profile_block_leave(bool no_flush);
// The script machine calls these around every statement block it runs.
inline void profile_block_enter(const EngineString& block_name)
{
    if (g_profiler_running) [[unlikely]]
        record_profile_block_enter(block_name);
}
inline void profile_block_leave(bool no_flush)
{
    if (g_profiler_running) [[unlikely]]
        record_profile_block_leave(no_flush);
}
void profile_mark(const EngineString& name);
// The id of a name, defining it in the file first when it is new.
int32_t register_profile_name(const EngineString& name);

// [Profiling] iFlushInterval, in seconds; 0 or less: no timed flush. Set each
// time a module has loaded, before the profiler may start.
void set_profile_flush_interval(int64_t seconds);

// At exit: stops profiling and frees the name table.
void shutdown_profiler();

// The counter the profiler reads; null restores the platform's performance
// counter. Lets tests give scripted times.
using ProfileCounterFunction = int64_t (*)();
void set_profile_counter(ProfileCounterFunction read_counter, int64_t frequency);

}  // namespace zyn::core
