/*
 * Makes OpenAL Soft write its mix to a WAV file in a temporary folder and gives the tests the
 * means to fill and measure it. The configuration is set up during static initialisation, because
 * the library must find it when it first starts. record_wave then runs a script against a fresh
 * backend, closes it and reads the file back. Every recording goes to the same path, so each must
 * be read before the next begins, and only after its device is closed.
 */
#include "audio_output/wave_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/math/math_constants.h"

namespace zyn::sound {

namespace {

// Made before main, removed after it.
struct WaveOutputSetup {
    std::string folder;
    std::string file;

    WaveOutputSetup()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zyn2_wave_XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        file = folder + "/output.wav";
        const std::string config = folder + "/alsoft.conf";
        std::ofstream out(config);
        out << "[general]\n"
               "drivers=wave\n"
               "channels=stereo\n"
               "sample-type=float32\n"
               "frequency="
            << kWaveRate
            << "\n"
               "hrtf=false\n"
               "[wave]\n"
               "file="
            << file << "\n";
        out.close();
        // The final 1 overwrites a value already in the environment, so the machine's own settings
        // do not redirect the sound.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }

    // The error_code form reports filesystem errors without throwing, which from a destructor
    // would end the program.
    ~WaveOutputSetup()
    {
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
};

// A function's static is built on the first call, so initialisers in other sources can use it
// whatever order they run in.
WaveOutputSetup& setup()
{
    static WaveOutputSetup made;
    return made;
}

// Before main: no test may reach OpenAL Soft first.
const bool kConfigured = !setup().file.empty();

}  // namespace

const std::string& wave_output_path() { return setup().file; }

const std::string& wave_scratch_folder() { return setup().folder; }

double Stopwatch::seconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
}

void play_for(platform::OpenAlAudio& audio, double seconds)
{
    const Stopwatch watch;
    while (watch.seconds() < seconds) {
        EXPECT_EQ(audio.update(), platform::AudioResult::ok);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<test_support::RecordedAudio> record_wave(
    uint32_t init_flags, const std::function<void(platform::OpenAlAudio&, const Stopwatch&)>& script)
{
    EXPECT_TRUE(kConfigured);
    // Clears the previous recording, so that a stale file cannot be taken for this run's.
    std::filesystem::remove(wave_output_path());
    {
        // The enclosing block destroys the backend before the file is read.
        platform::OpenAlAudio audio;
        if (audio.init(32, init_flags) != platform::AudioResult::ok) {
            ADD_FAILURE() << "the wave device did not start";
            return std::nullopt;
        }
        const Stopwatch watch;
        script(audio, watch);
        EXPECT_EQ(audio.close(), platform::AudioResult::ok);
    }
    return test_support::read_audio_file(wave_output_path());
}

SoundSystemHooks device_sound_hooks()
{
    SoundSystemHooks hooks;
    hooks.sound_enabled = [] { return true; };
    hooks.create_audio = [] {
        std::string note;
        std::unique_ptr<platform::AudioSystem> audio = platform::create_audio_system(note);
        EXPECT_EQ(note, "") << "no device backend";
        return audio;
    };
    hooks.language_code = [] { return core::EngineString("en"); };
    return hooks;
}

std::string scratch_tone(const std::string& name, const test_support::ToneSpec& tone)
{
    const std::string path = wave_scratch_folder() + "/" + name;
    EXPECT_TRUE(test_support::write_tone_file(path, test_support::SoundFileKind::wav_float, tone)) << name;
    return path;
}

// One bin of a discrete Fourier transform (Goertzel), scaled to the sine's peak.
double tone_amplitude(const test_support::RecordedAudio& audio, int32_t channel, double frequency, int64_t first,
                      int64_t last)
{
    // Limits the window to the recording; one that lies wholly outside becomes empty and yields 0.
    first = std::clamp<int64_t>(first, 0, audio.frames());
    last = std::clamp<int64_t>(last, first, audio.frames());
    const double omega = core::kTwoPiDouble * frequency / audio.sample_rate;
    double re = 0.0;
    double im = 0.0;
    for (int64_t i = first; i < last; ++i) {
        const double value = audio.samples[static_cast<size_t>(i * audio.channels + channel)];
        re += value * std::cos(omega * static_cast<double>(i));
        im -= value * std::sin(omega * static_cast<double>(i));
    }
    const double count = static_cast<double>(last - first);
    // A sine of peak A over N frames sums to a magnitude of about A * N / 2: 0.5 over 1000 frames
    // gives 250, and 2 * 250 / 1000 is 0.5 again.
    return count > 0.0 ? 2.0 * std::sqrt(re * re + im * im) / count : 0.0;
}

}  // namespace zyn::sound
