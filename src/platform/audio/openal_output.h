#pragma once
// The OpenAL Soft device under the OpenAL backend: a device opened by name
// (or the system's default), or a loopback device that mixes only when asked
// (the no-sound output, and benchmarks); its context, made current for the
// process; and the extensions the backend uses. For the backend's sources
// only: this header brings in the OpenAL headers.

#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zyn::platform {

// The playback devices OpenAL Soft lists, in its order (the full names where
// it offers them).
std::vector<std::string> list_openal_devices();

// OpenAL Soft's own version ("1.19.1"), asked of a context once a process
// (through a loopback device when no output plays yet); "unknown" when no
// context can be made.
std::string openal_soft_version();

class OpenAlOutput {
public:
    // Null when the device does not open. An empty name is the default device.
    static std::unique_ptr<OpenAlOutput> open_device(const std::string& name);
    // Null when OpenAL Soft offers no loopback device; stereo float at sample_rate Hz.
    static std::unique_ptr<OpenAlOutput> open_loopback(int32_t sample_rate);
    ~OpenAlOutput();  // destroys the context and closes the device
    OpenAlOutput(const OpenAlOutput&) = delete;
    OpenAlOutput& operator=(const OpenAlOutput&) = delete;

    // Creates the context asking for room for `sources` sources (and the
    // sample rate, when above 0; a loopback device keeps its own) and makes
    // it current. False when no context can be made, or when another
    // output's context is current: one output plays per process.
    [[nodiscard]] bool start(int32_t sample_rate, int32_t sources);
    // Mixes frame_count frames and drops them; loopback devices only.
    void render(int64_t frame_count);

    [[nodiscard]] bool is_loopback() const { return m_loopback; }
    [[nodiscard]] bool has_efx() const { return m_efx; }
    [[nodiscard]] int32_t sample_rate() const;
    [[nodiscard]] std::string device_name() const;

private:
    OpenAlOutput() = default;

    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    bool m_loopback = false;
    int32_t m_loopback_rate = 0;
    bool m_efx = false;
    std::vector<float> m_scratch;  // loopback output, dropped
};

}  // namespace zyn::platform
