#pragma once
// What every audio backend keeps the same way: the layer's own bookkeeping.
// Sounds and numbered channels in slots behind value handles (audio_handles.h),
// channel claims by priority (channel_claim.h), channel settings, user data and
// end callbacks, the listeners and the occlusion geometry. A backend derives
// from it, starts the channel table in its init, adds sounds it has opened,
// claims a channel in its play_sound, keeps whatever its device needs per
// slot in tables of its own indexed alike, and hears about changes through
// the hooks below.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/channel_claim.h"
#include "platform/audio/occlusion_geometry.h"

namespace zyn::platform {

class AudioBookkeeping : public AudioSystem {
public:
    static constexpr int32_t kMaxListeners = 4;

    struct Listener {
        AudioVector position;
        AudioVector velocity;
        AudioVector forward{0.0f, 0.0f, 1.0f};
        AudioVector up{0.0f, 1.0f, 0.0f};
    };

    AudioResult close() override;
    AudioResult get_channels_playing(int32_t& count) override;
    AudioResult set_listener(int32_t listener, const AudioVector* position, const AudioVector* velocity,
                             const AudioVector* forward, const AudioVector* up) override;

    AudioResult release_sound(SoundHandle sound) override;
    AudioResult get_open_state(SoundHandle sound, OpenState& state) override;
    AudioResult set_3d_min_max_distance(SoundHandle sound, float min_distance, float max_distance) override;
    AudioResult get_sound_defaults(SoundHandle sound, SoundDefaults& defaults) override;
    AudioResult set_sound_defaults(SoundHandle sound, const SoundDefaults& defaults) override;
    AudioResult set_sound_default_priority(SoundHandle sound, int32_t priority) override;
    AudioResult get_sound_length(SoundHandle sound, uint32_t& length, TimeUnit unit) override;

    AudioResult get_channel(int32_t index, ChannelHandle& channel) override;
    AudioResult get_channel_index(ChannelHandle channel, int32_t& index) override;
    AudioResult is_playing(ChannelHandle channel, bool& playing) override;
    AudioResult stop_channel(ChannelHandle channel) override;
    AudioResult set_channel_mode(ChannelHandle channel, uint32_t mode) override;
    AudioResult get_channel_mode(ChannelHandle channel, uint32_t& mode) override;
    AudioResult set_channel_3d_attributes(ChannelHandle channel, const AudioVector* position,
                                          const AudioVector* velocity) override;
    AudioResult set_channel_volume(ChannelHandle channel, float volume) override;
    AudioResult get_channel_volume(ChannelHandle channel, float& volume) override;
    AudioResult set_channel_frequency(ChannelHandle channel, float frequency) override;
    AudioResult get_channel_frequency(ChannelHandle channel, float& frequency) override;
    AudioResult set_channel_priority(ChannelHandle channel, int32_t priority) override;
    AudioResult get_channel_priority(ChannelHandle channel, int32_t& priority) override;
    AudioResult set_channel_paused(ChannelHandle channel, bool paused) override;
    AudioResult get_channel_paused(ChannelHandle channel, bool& paused) override;
    AudioResult set_channel_user_data(ChannelHandle channel, void* user_data) override;
    AudioResult get_channel_user_data(ChannelHandle channel, void*& user_data) override;
    AudioResult set_channel_end_callback(ChannelHandle channel, ChannelEndCallback callback) override;
    AudioResult get_channel_sound(ChannelHandle channel, SoundHandle& sound) override;

    AudioResult create_geometry(int32_t max_polygons, int32_t max_vertices, GeometryHandle& geometry) override;
    AudioResult add_geometry_polygon(GeometryHandle geometry, float direct_occlusion, float reverb_occlusion,
                                     bool double_sided, int32_t vertex_count, const AudioVector* vertices,
                                     int32_t& polygon_index) override;
    AudioResult set_geometry_position(GeometryHandle geometry, const AudioVector& position) override;
    AudioResult set_geometry_rotation(GeometryHandle geometry, const AudioVector& forward,
                                      const AudioVector& up) override;
    AudioResult set_geometry_scale(GeometryHandle geometry, const AudioVector& scale) override;
    AudioResult set_geometry_active(GeometryHandle geometry, bool active) override;
    AudioResult release_geometry(GeometryHandle geometry) override;

    [[nodiscard]] bool is_initialized() const { return m_initialized; }
    [[nodiscard]] bool is_closed() const { return m_closed; }
    [[nodiscard]] const Listener& listener(int32_t index) const { return m_listeners[index]; }
    [[nodiscard]] std::vector<MixerGeometry> live_geometries() const { return m_geometry.live_geometries(); }

protected:
    struct SoundRecord {
        bool used = false;
        uint32_t serial = 1;
        std::string path;  // as given
        uint32_t mode = 0;
        SoundDefaults defaults;
        float min_distance = 1.0f;      // 3D: full volume up to here
        float max_distance = 10000.0f;  // 3D: no more attenuation beyond here
        OpenState state = OpenState::ready;
        uint32_t sample_rate = 44100;  // Hz of the file: PCM frames are counted at this rate
        uint32_t length_pcm = 0;
    };

    struct ChannelRecord {
        bool in_use = false;
        uint32_t serial = 1;
        uint32_t sound_index = 0;  // slot of the sound it plays
        uint32_t mode = 0;         // loop, 2D and 3D bits
        bool paused = false;
        AudioVector position;
        AudioVector velocity;
        float volume = 1.0f;         // [0, 1]
        float frequency = 44100.0f;  // Hz; 0 holds the channel still
        int32_t priority = 128;      // [0, 256], 0 the most important
        void* user_data = nullptr;
        ChannelEndCallback end_callback = nullptr;
        uint64_t start_order = 0;  // older channels are taken first among equals
    };

    enum class ChannelChange { mode, attributes_3d, volume, frequency, paused };

    AudioBookkeeping() = default;

    // Hooks. A backend's part of the work; the records already hold the new state.
    // A non-blocking sound may have finished opening.
    virtual void refresh_sound(size_t index) {}
    // Before the channel's record is freed and its end callback runs.
    virtual void channel_ending(int32_t index, ChannelEndReason reason) = 0;
    virtual void channel_changed(int32_t index, ChannelChange change) {}
    virtual void listener_changed(int32_t listener) {}
    // After its channels ended, before its record is freed.
    virtual void sound_releasing(size_t index) {}
    // close's own part, after every channel ended.
    virtual void shut_down() {}

    [[nodiscard]] AudioResult check_running() const;
    // The channel table of init.
    void start_channels(int32_t count);
    // Takes a free sound slot for an opened sound and gives its handle.
    SoundHandle add_sound(SoundRecord record);
    SoundRecord* sound_record(SoundHandle sound);  // refreshed
    size_t sound_index(SoundHandle sound) const;
    ChannelRecord* channel_record(ChannelHandle channel);  // in use and current
    const ChannelRecord* channel_record(ChannelHandle channel) const;
    int32_t channel_index(ChannelHandle channel) const;
    ChannelHandle channel_handle(int32_t index) const;
    // The start of play_sound: a ready sound gets a channel, free or taken from
    // a less important sound, whose record is set from the sound's defaults.
    AudioResult claim_channel_for(SoundHandle sound, bool paused, int32_t& index);
    void end_channel(int32_t index, ChannelEndReason reason);

    bool m_initialized = false;
    bool m_closed = false;
    std::vector<SoundRecord> m_sounds;
    std::vector<ChannelRecord> m_channels;
    OcclusionGeometry m_geometry;
    Listener m_listeners[kMaxListeners];

private:
    uint64_t m_next_start_order = 0;
};

}  // namespace zyn::platform
