#!/usr/bin/env bash
# Builds with ThreadSanitizer into build-tsan/ (or $ZYN_TSAN_BUILD_DIR) and
# runs the suites whose code runs on several threads: the task pool, the log
# and its thread, the render thread and render calls, the sound system, the
# on-demand texture threads, the configuration saved from another thread,
# the platform's threads, and the network sessions with their network
# threads and the server's packets built on the task pool. Only the test
# programs holding those suites are built, each of just the test files that
# hold them (ZYN_TEST_SUITES), with warnings as errors. Any data race fails
# the run.
# scripts/test.sh runs it after the sanitizer build; extra arguments go to
# ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
build="${ZYN_TSAN_BUILD_DIR:-$root/build-tsan}"
# HugePageMemoryTest is here too: only outside AddressSanitizer are its blocks
# carved from the huge-page regions, so this is the run that checks those.
threaded='TaskPool|LogWriteTest|LogFrontEndTest|LogEventTest|StoredLogTest|RenderCallTest|Sound[A-Za-z]*Test|MusicPlayerTest|OnDemandTexture[A-Za-z]*Test|Thread|ThreadId|ThreadName|Event|CriticalSection|Session(Join|Play)Test|JoinRefusalTest|ThreadedSendTest|SeparateProcessesTest|PacketExchangeTest|ForgedFloodTest|ConnectFloodTest|JoinRandomnessTest|HugePageMemoryTest'
# Of the configuration's files, only the save from another thread is threaded.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYN_WERROR=ON \
  -DZYN_SANITIZE=thread -DZYN_BUILD_BENCH=OFF "-DZYN_TEST_SUITES=$threaded|ConfigFilesTest" ${ZYN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" --parallel "${ZYN_BUILD_JOBS:-$(nproc)}" --target \
  zyn_platform_tests zyn_core_tests zyn_config_tests zyn_graphics_tests zyn_sound_tests zyn_resources_tests \
  zyn_wire_tests zyn_network_tests
# A report ends the program that met it (halt_on_error), so its test fails
# with the report's two call stacks.
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"
suites="(^|/)($threaded)\\.|^ConfigFilesTest\\.ASaveOnAnotherThread"
cd "$build"
# --no-tests=error: a filter that matches nothing is a failure, not a pass.
ctest --output-on-failure --parallel "${ZYN_TEST_JOBS:-$(nproc)}" --timeout 600 --no-tests=error -R "$suites" "$@"
