// Starting the audio system: device settings from the first driver, then
// init with fallbacks. A machine whose device refuses every output still gets
// an audio system (without a working device), so the game runs silently.

#include <string>
#include <utility>

#include "config/application_settings.h"
#include "config/setting_bounds.h"
#include "core/log/log.h"
#include "sound/sound_system.h"

namespace zyn::sound {

using platform::AudioResult;

namespace {

constexpr uint32_t kRequiredAudioVersion = 0x00044464;
constexpr uint32_t kEmulatedBufferSamples = 1024;
constexpr int32_t kEmulatedBufferCount = 10;
constexpr size_t kDriverNameBytes = 256;  // the name is cut to 255 bytes
// The most channels the audio layer keeps tables for; a larger setting would
// exhaust memory at init, and stopping the sounds walks every channel.
constexpr int32_t kMaxAudioChannels = 4093;

uint32_t result_code(AudioResult result) { return static_cast<uint32_t>(result); }

uint32_t init_flags()
{
    uint32_t flags = platform::kInitRightHanded3d | platform::kInitGeometryUseClosest;
    if (config::settings::sound.bOcclusionFilter)
        flags |= platform::kInitOcclusionLowpass;
    if (config::settings::sound.bHrtfFilter)
        flags |= platform::kInitHrtfLowpass;
    if (config::settings::sound.bDistanceFilter)
        flags |= platform::kInitDistanceFiltering;
    if (config::settings::sound.bWasapiExclusive)
        flags |= platform::kInitExclusiveOutput;
    return flags;
}

// One init per device output in turn; ok at the first that starts.
AudioResult try_device_outputs(platform::AudioSystem& audio, int32_t channels, uint32_t flags)
{
    AudioResult result = AudioResult::output_failed;
    for (int32_t output = platform::kFirstDeviceOutput; output <= platform::kLastDeviceOutput; ++output) {
        (void)audio.set_output(output);
        result = audio.init(channels, flags);
        if (result == AudioResult::ok)
            break;
    }
    return result;
}

}  // namespace

std::string SoundSystem::prepare_audio()
{
    if (!is_sound_on())
        return "off";
    if (!m_prepared_audio && m_hooks.create_audio)
        m_prepared_audio = m_hooks.create_audio();
    return m_prepared_audio ? m_prepared_audio->describe() : "no audio system";
}

void SoundSystem::start()
{
    if (!is_sound_on())
        return;
    AudioResult result = create_audio_system(false);
    if (result != AudioResult::ok) {
        core::log_warning_once("Failed to initialize FMOD (%X)", result_code(result));
        result = create_audio_system(true);
        if (result != AudioResult::ok)
            core::log_warning_once("Failed to initialize FMOD in WinMM mode (%X)", result_code(result));
    }
    (void)m_audio->set_3d_settings(1.0f, 1.0f, 1.0f);
}

AudioResult SoundSystem::create_audio_system(bool legacy_output)
{
    m_audio.reset();
    // The system made for the start-up log's line serves the first attempt.
    if (m_prepared_audio)
        m_audio = std::move(m_prepared_audio);
    else
        m_audio = m_hooks.create_audio ? m_hooks.create_audio() : nullptr;
    if (!m_audio)
        core::fatal_error("Failed to create audio system");
    platform::AudioSystem& audio = *m_audio;

    uint32_t version = 0;
    (void)audio.get_version(version);
    if (version < kRequiredAudioVersion)
        core::fatal_error("Expected FMOD version %08x, got %08x", kRequiredAudioVersion, version);

    config::bound_setting(config::settings::sound.iMaxNumChannels, "Sound", "iMaxNumChannels", 0, kMaxAudioChannels);
    config::bound_setting(config::settings::sound.iMaxNumVirtualChannels, "Sound", "iMaxNumVirtualChannels", 1,
                          kMaxAudioChannels);
    (void)audio.set_hardware_channels(config::settings::sound.iMaxNumChannels);
    (void)audio.set_software_channels(config::settings::sound.iMaxNumChannels);

    int32_t driver_count = 0;
    (void)audio.get_driver_count(driver_count);
    if (driver_count >= 1) {
        uint32_t caps = 0;
        platform::SpeakerMode speaker_mode = platform::SpeakerMode::stereo;
        (void)audio.get_driver_caps(0, caps, speaker_mode);
        (void)audio.set_speaker_mode(speaker_mode);
        if ((caps & platform::kDriverCapsEmulated) != 0)
            (void)audio.set_buffer_size(kEmulatedBufferSamples, kEmulatedBufferCount);
        std::string name;
        (void)audio.get_driver_name(0, name);
        if (name.size() >= kDriverNameBytes)
            name.resize(kDriverNameBytes - 1);
        // These devices play floating-point output at 48 kHz correctly and little else.
        if (name.find("SigmaTel") != std::string::npos)
            (void)audio.set_software_format(48000, platform::SampleFormat::pcm_float, 0, 0,
                                            platform::Resampler::linear);
        if (config::settings::sound.bUseWinmm || legacy_output)
            (void)audio.set_output(platform::kOutputLegacyDevice);
    }
    if (!is_sound_on() || driver_count < 1)
        (void)audio.set_output(platform::kOutputNoSound);

    const uint32_t flags = init_flags();
    const int32_t channels = config::settings::sound.iMaxNumVirtualChannels;
    AudioResult result = audio.init(channels, flags);
    if (result == AudioResult::output_buffer_failed) {
        (void)audio.set_speaker_mode(platform::SpeakerMode::stereo);
        result = audio.init(channels, flags);
    }
    if (result != AudioResult::ok) {
        core::log_warning_once("Failed to initialize audio system. Auto detecting output type...");
        (void)audio.set_output(platform::kOutputAutoDetect);
        result = audio.init(channels, flags);
    }
    if (result != AudioResult::ok)
        result = try_device_outputs(audio, channels, flags);
    // Then ever fewer channels, starting over at the full count.
    for (int32_t count = channels; result != AudioResult::ok && count > 0; count /= 2)
        result = try_device_outputs(audio, count, flags);
    return result;
}

}  // namespace zyn::sound
