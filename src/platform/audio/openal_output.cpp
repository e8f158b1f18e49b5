#include "platform/audio/openal_output.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <mutex>

namespace zyn::platform {

namespace {

// The output whose context is current; one at a time per process.
std::atomic<const OpenAlOutput*> g_current_output{nullptr};

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// Opening a device is allowed to fail here (the caller falls back and the
// layer reports through its results), but OpenAL Soft prints its errors to
// stderr, and ALSA, which it loads as one of its backends, a screenful more
// when a machine has no sound card. OpenAL Soft's own messages stay off unless
// ALSOFT_LOGLEVEL asks for them (it reads the variable at its first call);
// ALSA's printer is replaced by one that prints nothing, the library only
// looked up, never loaded.
void quiet_library_messages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // Listing the devices makes OpenAL Soft load its backends first.
        (void)alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
        void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (!alsa)
            return;
        using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(ErrorHandler);
        if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            (void)set_handler(ignore_alsa_error);
        dlclose(alsa);
    });
}

// A list of strings as OpenAL returns them: each ends in a null, the list in two.
std::vector<std::string> split_device_list(const char* list)
{
    std::vector<std::string> names;
    for (const char* name = list; name && *name; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
}

}  // namespace

std::vector<std::string> list_openal_devices()
{
    quiet_library_messages();
    if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT"))
        return split_device_list(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
    return split_device_list(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
}

std::string openal_soft_version()
{
    static std::string version;
    static std::once_flag once;
    std::call_once(once, [] {
        // AL_VERSION needs a current context; while no output plays, one
        // of a loopback device, which touches no sound hardware, answers.
        quiet_library_messages();
        ALCdevice* device = nullptr;
        ALCcontext* context = nullptr;
        if (!alcGetCurrentContext() && alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
            device = alcLoopbackOpenDeviceSOFT(nullptr);
            const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                         ALC_STEREO_SOFT,
                                         ALC_FORMAT_TYPE_SOFT,
                                         ALC_FLOAT_SOFT,
                                         ALC_FREQUENCY,
                                         48000,
                                         0};
            context = device ? alcCreateContext(device, attributes) : nullptr;
            if (context)
                alcMakeContextCurrent(context);
        }
        // "1.1 ALSOFT 1.19.1": the OpenAL version the library offers, then its own.
        const char* text = alcGetCurrentContext() ? alGetString(AL_VERSION) : nullptr;
        const char* own = text ? std::strstr(text, "ALSOFT ") : nullptr;
        version = own ? own + std::strlen("ALSOFT ") : text ? text : "unknown";
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    });
    return version;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::open_device(const std::string& name)
{
    quiet_library_messages();
    ALCdevice* device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    if (!device)
        return nullptr;
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput);
    output->m_device = device;
    output->m_efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    return output;
}

std::unique_ptr<OpenAlOutput> OpenAlOutput::open_loopback(int32_t sample_rate)
{
    quiet_library_messages();
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device)
        return nullptr;
    std::unique_ptr<OpenAlOutput> output(new OpenAlOutput);
    output->m_device = device;
    output->m_loopback = true;
    output->m_loopback_rate = sample_rate;
    output->m_efx = alcIsExtensionPresent(device, "ALC_EXT_EFX") == ALC_TRUE;
    return output;
}

OpenAlOutput::~OpenAlOutput()
{
    if (m_context) {
        if (alcGetCurrentContext() == m_context)
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        const OpenAlOutput* self = this;
        g_current_output.compare_exchange_strong(self, nullptr);
    }
    if (m_device)
        alcCloseDevice(m_device);
}

bool OpenAlOutput::start(int32_t sample_rate, int32_t sources)
{
    if (m_context)
        return true;
    const OpenAlOutput* none = nullptr;
    if (!g_current_output.compare_exchange_strong(none, this))
        return false;
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES, std::max(sources, 1), ALC_STEREO_SOURCES, 0};
    if (m_loopback) {
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_FREQUENCY, m_loopback_rate});
    } else if (sample_rate > 0) {
        attributes.insert(attributes.end(), {ALC_FREQUENCY, sample_rate});
    }
    attributes.push_back(0);
    m_context = alcCreateContext(m_device, attributes.data());
    if (!m_context || alcMakeContextCurrent(m_context) != ALC_TRUE) {
        if (m_context)
            alcDestroyContext(m_context);
        m_context = nullptr;
        g_current_output = nullptr;
        return false;
    }
    // Gains follow the distance between the reference (minimum) and the
    // maximum distance, and stay at the maximum's beyond it.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    return true;
}

void OpenAlOutput::render(int64_t frame_count)
{
    if (!m_loopback || !m_context)
        return;
    constexpr int64_t kBlockFrames = 4096;
    m_scratch.resize(static_cast<size_t>(kBlockFrames) * 2);
    while (frame_count > 0) {
        const int64_t block = std::min(frame_count, kBlockFrames);
        alcRenderSamplesSOFT(m_device, m_scratch.data(), static_cast<ALCsizei>(block));
        frame_count -= block;
    }
}

int32_t OpenAlOutput::sample_rate() const
{
    ALCint rate = 0;
    alcGetIntegerv(m_device, ALC_FREQUENCY, 1, &rate);
    return rate > 0 ? rate : 44100;
}

std::string OpenAlOutput::device_name() const
{
    const ALCchar* name = nullptr;
    if (alcIsExtensionPresent(m_device, "ALC_ENUMERATE_ALL_EXT"))
        name = alcGetString(m_device, ALC_ALL_DEVICES_SPECIFIER);
    if (!name)
        name = alcGetString(m_device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

}  // namespace zyn::platform
