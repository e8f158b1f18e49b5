#pragma once
// The output of these tests: OpenAL Soft's "wave" backend, which writes what
// it mixes to a file in real time. It is configured before main (OpenAL Soft
// reads its configuration at its first call), so every device this process
// opens is that writer: stereo, 32-bit float, 48 kHz, no HRTF.
//
// Sound appears in the file a little ahead of the wall clock (the writer
// mixes a few blocks ahead), so tests time events from the first sound they
// find rather than from the start of the file.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "platform/audio/openal_audio.h"
#include "sound/sound_system.h"
#include "support/sound_files.h"

namespace zyn::sound {

constexpr int32_t kWaveRate = 48000;  // Hz

const std::string& wave_output_path();
// A folder of this process for sound files, removed at exit.
const std::string& wave_scratch_folder();

// Seconds on the wall clock since the recording started.
class Stopwatch {
public:
    Stopwatch() : m_start(std::chrono::steady_clock::now()) {}
    [[nodiscard]] double seconds() const;

private:
    std::chrono::steady_clock::time_point m_start;
};

// Runs the backend's update every few milliseconds for that long.
void play_for(platform::OpenAlAudio& audio, double seconds);

// Starts an OpenAL backend on the wave device with these init flags, runs
// the script, closes the backend and reads back what was written.
std::optional<test_support::RecordedAudio> record_wave(
    uint32_t init_flags, const std::function<void(platform::OpenAlAudio&, const Stopwatch&)>& script);

// A sound system's hooks for the machine's own backend (the wave writer):
// sound on, the backend chosen as the program chooses it, English.
SoundSystemHooks device_sound_hooks();

// A tone file in the scratch folder.
std::string scratch_tone(const std::string& name, const test_support::ToneSpec& tone);

// The amplitude of a sine of this frequency in one channel over [first, last) frames.
double tone_amplitude(const test_support::RecordedAudio& audio, int32_t channel, double frequency, int64_t first,
                      int64_t last);

}  // namespace zyn::sound
