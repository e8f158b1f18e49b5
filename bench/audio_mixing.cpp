// The OpenAL backend's cost per second of output with 64 playing 3D
// channels: one iteration is 60 frames of 1/60 s, each moving the listener
// and every source and running the backend's update, which on the no-sound
// output mixes that frame's sound into a buffer nobody plays (the same
// mixing a device would ask for). Anchors in the same run: the silent mixer
// driven by the same frames, and copying one second of the mixed output.

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/math/math_constants.h"
#include "platform/audio/openal_audio.h"
#include "platform/audio/silent_mixer.h"

namespace {

constexpr int32_t kChannels = 64;
constexpr int32_t kFramesPerSecond = 60;
constexpr int32_t kOutputRate = 48000;  // Hz, the no-sound output's
constexpr int64_t kFrameNs = 1000000000 / kFramesPerSecond;
constexpr uint32_t kEngineInitFlags = zyn::platform::kInitRightHanded3d | zyn::platform::kInitGeometryUseClosest |
                                      zyn::platform::kInitHrtfLowpass | zyn::platform::kInitDistanceFiltering |
                                      zyn::platform::kInitOcclusionLowpass;

// A second of noise-like chords at 44.1 kHz, so every channel resamples.
std::string make_sound_file()
{
    const std::string path = (std::filesystem::temp_directory_path() / "zyn2_bench_audio.wav").string();
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        samples[i] = static_cast<float>(0.2 * std::sin(zyn::core::kTwoPiDouble * 220 * t) +
                                        0.1 * std::sin(zyn::core::kTwoPiDouble * 1375 * t) +
                                        0.05 * std::sin(zyn::core::kTwoPiDouble * 5100 * t));
    }
    sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    return path;
}

// Every channel on a circle around the listener, turning a little each frame.
void move_sources(zyn::platform::AudioSystem& audio, const std::vector<zyn::platform::ChannelHandle>& channels,
                  int64_t frame)
{
    const zyn::platform::AudioVector listener{0.0f, 0.0f, 0.0f};
    const zyn::platform::AudioVector forward{std::sin(frame * 0.01f), 0.0f, -std::cos(frame * 0.01f)};
    const zyn::platform::AudioVector up{0.0f, 1.0f, 0.0f};
    (void)audio.set_listener(0, &listener, nullptr, &forward, &up);
    for (size_t i = 0; i < channels.size(); ++i) {
        const float angle = static_cast<float>(i) * 0.7f + static_cast<float>(frame) * 0.02f;
        const float radius = 3.0f + static_cast<float>(i % 16) * 4.0f;
        const zyn::platform::AudioVector position{radius * std::cos(angle), 1.0f, radius * std::sin(angle)};
        const zyn::platform::AudioVector velocity{-std::sin(angle), 0.0f, std::cos(angle)};
        (void)audio.set_channel_3d_attributes(channels[i], &position, &velocity);
    }
}

// Walls around the listener: 16 x 16 quads on a box of 40 m.
void add_walls(zyn::platform::AudioSystem& audio)
{
    zyn::platform::GeometryHandle walls;
    (void)audio.create_geometry(256, 1024, walls);
    for (int32_t i = 0; i < 256; ++i) {
        const float x = -40.0f + static_cast<float>(i % 16) * 5.0f;
        const float y = static_cast<float>(i / 16) * 0.5f;
        const zyn::platform::AudioVector quad[] = {{x, y, 20.0f},
                                                   {x + 5.0f, y, 20.0f},
                                                   {x + 5.0f, y + 0.5f, 20.0f},
                                                   {x, y + 0.5f, 20.0f}};
        int32_t index = 0;
        (void)audio.add_geometry_polygon(walls, 0.5f, 0.5f, true, 4, quad, index);
    }
}

template <class Audio>
void run_seconds(benchmark::State& state, Audio& audio, int64_t& now)
{
    std::vector<zyn::platform::ChannelHandle> channels;
    const std::string path = make_sound_file();
    zyn::platform::SoundHandle sound;
    if (audio.create_sound(path, zyn::platform::kModeSample | zyn::platform::kMode3d | zyn::platform::kModeLoopNormal,
                           sound) != zyn::platform::AudioResult::ok) {
        state.SkipWithError("the sound did not load");
        return;
    }
    (void)audio.set_3d_min_max_distance(sound, 2.0f, 80.0f);
    for (int32_t i = 0; i < kChannels; ++i) {
        zyn::platform::ChannelHandle channel;
        (void)audio.play_sound(sound, true, channel);
        channels.push_back(channel);
    }
    move_sources(audio, channels, 0);
    for (const zyn::platform::ChannelHandle& channel : channels)
        (void)audio.set_channel_paused(channel, false);
    int64_t frame = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < kFramesPerSecond; ++i) {
            now += kFrameNs;
            move_sources(audio, channels, ++frame);
            (void)audio.update();
        }
    }
    int32_t playing = 0;
    (void)audio.get_channels_playing(playing);
    state.counters["channels"] = playing;
    state.SetLabel("per second of output");
    std::filesystem::remove(path);
}

void BM_OpenAlMix64Channels3d(benchmark::State& state)
{
    int64_t now = 0;
    zyn::platform::OpenAlOptions options;
    options.clock = [&now] { return now; };
    zyn::platform::OpenAlAudio audio(options);
    (void)audio.set_output(zyn::platform::kOutputNoSound);
    (void)audio.set_software_format(kOutputRate, zyn::platform::SampleFormat::pcm_float, 0, 0,
                                    zyn::platform::Resampler::linear);
    const bool with_filters = state.range(0) != 0;
    const bool with_walls = state.range(1) != 0;
    if (audio.init(200, with_filters ? kEngineInitFlags : zyn::platform::kInitRightHanded3d) !=
        zyn::platform::AudioResult::ok) {
        state.SkipWithError("no OpenAL loopback device");
        return;
    }
    if (with_walls)
        add_walls(audio);
    run_seconds(state, audio, now);
}
// filters: the engine's init flags (low-pass behind the listener, with
// distance and for occlusion); walls: 256 occluding quads between many
// sources and the listener.
BENCHMARK(BM_OpenAlMix64Channels3d)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"filters", "walls"})
    ->Unit(benchmark::kMillisecond);

void BM_SilentMixer64Channels3d(benchmark::State& state)
{
    int64_t now = 0;
    zyn::platform::SilentMixerOptions options;
    options.clock = [&now] { return now; };
    zyn::platform::SilentMixer audio(options);
    (void)audio.init(200, kEngineInitFlags);
    run_seconds(state, audio, now);
}
BENCHMARK(BM_SilentMixer64Channels3d)->Unit(benchmark::kMillisecond);

// One second of the output (stereo float) copied once.
void BM_CopyOneSecondOfOutput(benchmark::State& state)
{
    const std::vector<float> source(static_cast<size_t>(kOutputRate) * 2, 0.25f);
    std::vector<float> target(source.size());
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel("per second of output");
}
BENCHMARK(BM_CopyOneSecondOfOutput)->Unit(benchmark::kMillisecond);

}  // namespace
