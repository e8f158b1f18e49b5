#pragma once
// Streams of the OpenAL backend and the decoding thread that feeds them.
//
// A stream owns a few OpenAL buffers of about a quarter second each. The
// decoding thread opens the file (the open state turns from loading to ready
// once the first buffers hold sound, or to error), then keeps every free
// buffer filled with what comes next, queues filled buffers on the source of
// the channel that plays the stream and restarts that source when it ran dry.
// A looping stream starts over at the end of the file; a buffer never holds
// both the end and the start, so each knows the file frame it begins at.
//
// The main thread binds a stream to a source when a channel plays it,
// unbinds it when the channel ends, seeks and pauses it; all under the
// stream's lock, which the decoding thread takes only between decoding
// blocks. A seek raises the generation, and a block decoded for an older
// generation is dropped.
//
// A non-blocking sample is opened the same way but decoded whole into one
// buffer, after which its channels play it like any sample.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/audio/openal_output.h"
#include "platform/audio/sound_decoder.h"
#include "platform/threads/threads.h"

namespace zyn::platform {

// The OpenAL buffer format of 16-bit frames with this many channels; 0 when none.
ALenum openal_format(int32_t channels);

struct AudioStream {
    static constexpr int32_t kBufferCount = 4;
    static constexpr int32_t kReadyBuffers = 2;  // filled before the stream counts as open

    AudioStream(std::string resolved_path, bool whole_sample, bool looping);
    ~AudioStream();  // deletes its buffers; the stream must be unbound
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // Fixed at creation.
    const std::string path;
    const bool whole_sample;
    std::atomic<OpenState> state{OpenState::loading};

    // Written by the decoding side before it publishes ready, fixed afterwards.
    uint32_t sample_rate = 0;  // Hz
    int32_t channels = 0;
    ALenum format = 0;
    uint32_t length_pcm = 0;   // frames
    ALuint sample_buffer = 0;  // a whole sample's buffer, handed over to the sound when it adopts it

    // The decoding side's own.
    SoundDecoder decoder;
    std::vector<int16_t> block;  // one buffer's frames as decoded

    // Everything below is guarded by lock.
    std::mutex lock;
    bool looping;
    ALuint source = 0;         // of the channel playing the stream; 0 when none
    bool hold = false;         // paused or stalled: the source must not play
    int64_t seek_to = -1;      // a seek the decoding side has yet to make
    uint32_t generation = 0;   // grows with every seek
    bool end_of_data = false;  // the file is decoded to its end and will not loop
    int64_t next_frame = 0;    // the file frame decoded next
    bool buffers_made = false;
    struct Buffer {
        ALuint id = 0;
        int64_t start_frame = 0;  // file frame of its first sample
        int32_t frames = 0;
    };
    Buffer buffers[kBufferCount];
    std::vector<int32_t> free_buffers;
    std::deque<int32_t> filled;  // decoded, not queued, in play order
    std::deque<int32_t> queued;  // on the source, in play order
};

// Main-thread operations on a ready stream.
// Starts the stream on a source from its start (hold: paused or stalled).
void bind_stream(AudioStream& stream, ALuint source, bool hold);
// Stops the source, takes the stream's buffers back and rewinds for the next play.
void unbind_stream(AudioStream& stream);
void set_stream_hold(AudioStream& stream, bool hold);
void set_stream_looping(AudioStream& stream, bool looping);
void seek_stream(AudioStream& stream, uint32_t frame);
[[nodiscard]] uint32_t stream_position(AudioStream& stream);
// The source stopped after the last frame of a stream that does not loop.
[[nodiscard]] bool stream_played_out(AudioStream& stream);

// The decoding side: the streams that are opening or playing, served by a
// thread of its own every few milliseconds, or by serve() on the caller's
// thread when it was made without one.
class StreamFeeder {
public:
    explicit StreamFeeder(bool own_thread);
    ~StreamFeeder();  // stop()
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    void add(std::shared_ptr<AudioStream> stream);
    void remove(const AudioStream* stream);
    void wake();
    // Joins the thread; afterwards the feeder serves nothing and holds no stream.
    void stop();
    [[nodiscard]] bool has_thread() const { return m_own_thread; }
    // One pass over every stream on the calling thread (only without a thread).
    void serve();
    // Opens a stream on the calling thread before it is added (a blocking open):
    // ok, file_not_found or bad_format, and the open state set to match.
    [[nodiscard]] AudioResult open_now(AudioStream& stream);

private:
    void run();
    void serve_all();
    void serve_stream(AudioStream& stream);
    AudioResult open_stream(AudioStream& stream);

    bool m_own_thread;
    std::mutex m_list_lock;
    std::vector<std::shared_ptr<AudioStream>> m_streams;
    std::mutex m_serve_lock;  // one pass at a time
    Event m_wake{false};
    std::atomic<bool> m_stopping{false};
    Thread m_thread;
};

}  // namespace zyn::platform
