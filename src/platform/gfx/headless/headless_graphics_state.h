#pragma once
// The state a headless backend shares with its systems and devices: the
// profile, the faults tests set and the counters they read. Private to the
// headless backend's files.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gfx/headless/headless_graphics.h"

namespace zyn::platform {

struct HeadlessGraphicsBackend::State {
    std::mutex mutex;
    HeadlessGraphicsProfile profile;
    HeadlessGraphicsStats stats;

    int32_t lose_at_present = -1;  // successful presents left before one fails; -1 none
    GfxResult lost_answer = GfxResult::device_not_reset;
    int32_t lost_checks = 0;
    int32_t failing_resets = 0;  // negative: until cleared
    std::vector<PixelFormat> refused_formats;
    int32_t failing_creations = 0;
    GfxResult creation_result = GfxResult::fail;
    bool creation_extended_only = false;
    bool fail_system = false;
    bool fail_system_extended_only = false;

    struct Fault {
        int32_t count = 0;
        GfxResult result = GfxResult::fail;
    };
    static constexpr size_t kObjectKinds = static_cast<size_t>(HeadlessObjectKind::count);
    std::array<Fault, kObjectKinds> creation_faults{};
    std::array<Fault, kObjectKinds> lock_faults{};
    bool recording = false;
    std::vector<HeadlessCall> calls;
    // The technique whose pass runs (set by effects), named in draw records.
    std::string active_technique;

    // A pending injected failure of the kind, consumed; ok when none.
    GfxResult take_creation_fault(HeadlessObjectKind kind);
    GfxResult take_lock_fault(HeadlessObjectKind kind);
    void record(const char* name, const std::string& detail = std::string())
    {
        if (recording)
            calls.push_back(HeadlessCall{name, detail});
    }

    [[nodiscard]] bool is_refused(PixelFormat format) const;
    [[nodiscard]] const HeadlessAdapterProfile* adapter(uint32_t ordinal) const;
    void call_error(const std::string& text) { stats.call_errors.push_back(text); }
    // Checks presentation parameters as a creation or reset would; fills the
    // back buffer's description on success. Called under the lock.
    GfxResult check_params(uint32_t adapter, bool extended, PresentParams& params, const DisplayModeEx* fullscreen_mode,
                           SurfaceDesc& back_buffer, const char* call);
};

// Makes a headless device for the state; the caller holds the lock.
std::unique_ptr<GraphicsDevice> make_headless_device(std::shared_ptr<HeadlessGraphicsBackend::State> state,
                                                     uint32_t adapter, bool extended, const SurfaceDesc& back_buffer,
                                                     const PresentParams& params);

// The format a display mode has for a back-buffer format (alpha becomes unused bits).
PixelFormat display_format_of(PixelFormat back_buffer_format);

}  // namespace zyn::platform
