/*
 * Plays sound files through OpenAL in short blocks, so a long file need not sit in memory whole.
 * Buffer indexes travel in a circle: fill_one takes one from free_buffers, decodes into it and
 * puts it in filled, queue_filled_locked moves it to queued and onto the source, and
 * reclaim_played_locked brings it back. Helpers ending in _locked expect the caller to hold
 * stream.lock, which guards those lists, the source and the generation. StreamFeeder runs the
 * decoding passes, while the bind, hold, loop and seek functions change the same state from
 * outside. A stream must have been opened by open_stream before it is bound to a source.
 */
#include "platform/audio/openal_stream.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace zyn::platform {

namespace {

constexpr uint32_t kServeIntervalMs = 10;
// Floor for low sample rates: 44100 Hz gives 44100 / 4 = 11025 frames, but below 4096 Hz a quarter
// second would be under 1024 frames.
constexpr uint32_t kMinBlockFrames = 1024;

// Sizes of every stream buffer: a quarter second of the file's rate.
uint32_t block_frames(const AudioStream& stream) { return std::max(stream.sample_rate / 4, kMinBlockFrames); }

ALint source_state(ALuint source)
{
    // OpenAL leaves the value alone when the query fails, so a failed query reads as a source that
    // has not played.
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// Empties the source's queue and sets it back to its initial state, where
// buffers queued next count as unplayed.
void clear_source_locked(AudioStream& stream)
{
    // The order matters: OpenAL refuses to detach the queue of a playing or paused source, so the
    // stop comes first. The rewind then turns AL_STOPPED into AL_INITIAL.
    alSourceStop(stream.source);
    alSourcei(stream.source, AL_BUFFER, 0);
    alSourceRewind(stream.source);
    // The source holds nothing now, so the indexes go back together; queued has to mirror the
    // source's own queue, entry for entry.
    stream.free_buffers.insert(stream.free_buffers.end(), stream.queued.begin(), stream.queued.end());
    stream.queued.clear();
}

// Takes the buffers the source has played off its queue. A stopped source
// ran dry: it played them all, but OpenAL counts as played whatever sits on
// a stopped source, new buffers too, so it is cleared and rewound instead.
void reclaim_played_locked(AudioStream& stream)
{
    const ALint state = source_state(stream.source);
    if (state == AL_STOPPED) {
        clear_source_locked(stream);
        return;
    }
    // Nothing has been played yet, so there is nothing to take back.
    if (state == AL_INITIAL)
        return;
    ALint processed = 0;
    alGetSourcei(stream.source, AL_BUFFERS_PROCESSED, &processed);
    // OpenAL gives buffers back in the order they were queued, so the front of queued is the one
    // just removed and the returned id is not needed. With 0, 1, 2, 3 queued and two processed, 0
    // and 1 become free and 2, 3 stay.
    for (; processed > 0 && !stream.queued.empty(); --processed) {
        ALuint id = 0;
        alSourceUnqueueBuffers(stream.source, 1, &id);
        stream.free_buffers.push_back(stream.queued.front());
        stream.queued.pop_front();
    }
}

// Callers make sure a source is set. Taking from the front keeps the play order, which
// position_locked and set_stream_looping rely on when they walk the lists.
void queue_filled_locked(AudioStream& stream)
{
    while (!stream.filled.empty()) {
        const int32_t index = stream.filled.front();
        stream.filled.pop_front();
        alSourceQueueBuffers(stream.source, 1, &stream.buffers[index].id);
        stream.queued.push_back(index);
    }
}

// Plays the source when it should and has something left to play, pauses it
// when it should not.
void update_source_locked(AudioStream& stream)
{
    if (!stream.source)
        return;
    // Done before the state is read, so a source that ran dry shows up below as initial with an
    // empty queue.
    reclaim_played_locked(stream);
    const ALint state = source_state(stream.source);
    if (stream.hold) {
        // A paused source keeps its queue and offset, so the later play resumes at the same
        // sample.
        if (state == AL_PLAYING)
            alSourcePause(stream.source);
        return;
    }
    // Playing a source that already plays would restart it from the head of its queue, hence the
    // state check.
    if (state != AL_PLAYING && !stream.queued.empty())
        alSourcePlay(stream.source);
}

// Empties the source and frees every buffer that is not being decoded into.
void drop_buffers_locked(AudioStream& stream)
{
    if (stream.source)
        clear_source_locked(stream);
    // An index that fill_one is decoding into is in none of the lists, so it cannot be freed here;
    // fill_one hands it back itself.
    stream.free_buffers.insert(stream.free_buffers.end(), stream.filled.begin(), stream.filled.end());
    stream.queued.clear();
    stream.filled.clear();
}

// Setting next_frame along with seek_to makes position_locked report the target at once, before
// anything is decoded there. Clearing end_of_data lets fill_one work again after the end was
// reached.
void seek_locked(AudioStream& stream, int64_t frame)
{
    drop_buffers_locked(stream);
    stream.seek_to = frame;
    stream.next_frame = frame;
    stream.end_of_data = false;
    ++stream.generation;
}

// The file frame the listener hears now.
uint32_t position_locked(AudioStream& stream)
{
    // With no buffer queued or filled, what is decoded next is also what will be heard next.
    int64_t position = stream.next_frame;
    if (stream.source && !stream.queued.empty()) {
        const AudioStream::Buffer& last = stream.buffers[stream.queued.back()];
        // Fallback for a source that has stopped: everything queued was heard, so the position is
        // the end of the last buffer.
        position = last.start_frame + last.frames;
        if (source_state(stream.source) != AL_STOPPED) {
            ALint offset = 0;
            alGetSourcei(stream.source, AL_SAMPLE_OFFSET, &offset);
            // The offset counts from the head of the queue, played buffers included, so it is
            // walked down buffer by buffer. Across a loop, with 5000 frames from 90000 followed by
            // a buffer from 0, an offset of 6000 leaves 1000 in the second buffer and gives frame
            // 1000.
            for (const int32_t index : stream.queued) {
                const AudioStream::Buffer& buffer = stream.buffers[index];
                if (offset < buffer.frames) {
                    position = buffer.start_frame + offset;
                    break;
                }
                offset -= buffer.frames;
            }
        }
    } else if (!stream.filled.empty()) {
        position = stream.buffers[stream.filled.front()].start_frame;
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(position, 0, stream.length_pcm));
}

// Decodes what comes next into one free buffer and queues it when the stream
// plays; false when there was nothing to do (no free buffer, or the end).
bool fill_one(AudioStream& stream)
{
    // Works in three steps: take a buffer and a start frame under the lock, decode without it so
    // that callers are not held up by file reading, then lock again to publish the result.
    int32_t index = -1;
    int64_t start = 0;
    uint32_t generation = 0;
    bool looping = false;
    {
        std::lock_guard<std::mutex> guard(stream.lock);
        // Buffers played since the last pass are taken back first, so they can be refilled in this
        // one.
        if (stream.source)
            reclaim_played_locked(stream);
        if (stream.end_of_data || stream.free_buffers.empty()) {
            update_source_locked(stream);
            return false;
        }
        index = stream.free_buffers.back();
        stream.free_buffers.pop_back();
        // A pending seek is used up here. Its generation is noted too, so a seek that arrives
        // during decoding can be told apart from this one.
        start = stream.seek_to >= 0 ? stream.seek_to : stream.next_frame;
        stream.seek_to = -1;
        generation = stream.generation;
        looping = stream.looping;
    }

    SoundDecoder& decoder = stream.decoder;
    const uint32_t frames_wanted = block_frames(stream);
    // Samples are interleaved: 11025 stereo frames need 22050 values.
    stream.block.resize(static_cast<size_t>(frames_wanted) * static_cast<size_t>(stream.channels));
    size_t frames = 0;
    // Blocks that follow each other need no seek, because the decoder already stands at the start
    // frame.
    if (decoder.position() == static_cast<uint64_t>(start) || decoder.seek(static_cast<uint64_t>(start)))
        frames = decoder.read(stream.block.data(), frames_wanted);
    // No frames at a start other than 0 means the end of the file. For 30000 frames at 44100 Hz
    // the blocks start at 0, 11025 and 22050, the last with 7950 frames; the read at 30000 yields
    // none and wraps to 0. A failed decoder does not wrap, and an empty file at frame 0 is not
    // tried again.
    if (frames == 0 && looping && start != 0 && !decoder.has_failed() && decoder.seek(0)) {
        start = 0;
        frames = decoder.read(stream.block.data(), frames_wanted);
    }

    std::lock_guard<std::mutex> guard(stream.lock);
    if (generation != stream.generation) {
        stream.free_buffers.push_back(index);  // a seek came in meanwhile: decode anew
        return true;
    }
    // The end is recorded where decoding stopped, so turning looping on later resumes from there
    // and wraps.
    if (frames == 0) {
        stream.free_buffers.push_back(index);
        stream.end_of_data = true;
        stream.next_frame = start;
        update_source_locked(stream);
        return false;
    }
    AudioStream::Buffer& buffer = stream.buffers[index];
    // OpenAL copies the samples, so block can be reused for the next buffer. The size is in bytes:
    // 11025 stereo frames take 44100.
    alBufferData(buffer.id, stream.format, stream.block.data(),
                 static_cast<ALsizei>(frames * static_cast<size_t>(stream.channels) * sizeof(int16_t)),
                 static_cast<ALsizei>(stream.sample_rate));
    buffer.start_frame = start;
    buffer.frames = static_cast<int32_t>(frames);
    stream.next_frame = start + static_cast<int64_t>(frames);
    // While the stream has no source the block waits here, until bind_stream queues it.
    stream.filled.push_back(index);
    if (stream.source) {
        queue_filled_locked(stream);
        update_source_locked(stream);
    }
    return true;
}

}  // namespace

// Three and five channels have no entry; open_stream turns the 0 into bad_format.
ALenum openal_format(int32_t channels)
{
    switch (channels) {
    case 1:
        return AL_FORMAT_MONO16;
    case 2:
        return AL_FORMAT_STEREO16;
    case 4:
        return AL_FORMAT_QUAD16;
    case 6:
        return AL_FORMAT_51CHN16;
    case 7:
        return AL_FORMAT_61CHN16;
    case 8:
        return AL_FORMAT_71CHN16;
    default:
        return 0;
    }
}

// Only stores the settings; the file is opened later by open_stream, and the state stays loading
// until then.
AudioStream::AudioStream(std::string resolved_path, bool whole_sample_, bool looping_)
    : path(std::move(resolved_path)), whole_sample(whole_sample_), looping(looping_)
{
}

AudioStream::~AudioStream()
{
    // The ids exist only once open_stream has made them. OpenAL does not delete a buffer still
    // queued on a source, so the stream has to be unbound before this.
    if (buffers_made) {
        for (const Buffer& buffer : buffers)
            alDeleteBuffers(1, &buffer.id);
    }
    if (sample_buffer)
        alDeleteBuffers(1, &sample_buffer);
}

void bind_stream(AudioStream& stream, ALuint source, bool hold)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    // Set before clearing, since clear_source_locked works on stream.source; it removes what an
    // earlier use left on the source. The hold is stored before the last call, so a paused channel
    // does not start.
    stream.source = source;
    clear_source_locked(stream);
    alSourcei(source, AL_LOOPING, AL_FALSE);  // the decoding side loops
    stream.hold = hold;
    queue_filled_locked(stream);
    update_source_locked(stream);
}

void unbind_stream(AudioStream& stream)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    if (!stream.source)
        return;
    // Needs the source still set in order to empty it, so the source is forgotten last. Without a
    // source the function returns early and keeps the blocks already decoded for the next play.
    seek_locked(stream, 0);
    stream.source = 0;
}

void set_stream_hold(AudioStream& stream, bool hold)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    stream.hold = hold;
    update_source_locked(stream);
}

// Turned off, the loop ends with the pass that plays: buffers already decoded
// for the next pass go. Buffers still waiting are simply dropped; when the
// source holds some, it starts again where it is, without them.
void set_stream_looping(AudioStream& stream, bool looping)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    stream.looping = looping;
    if (looping) {
        // A stream that had reached its end may decode again; fill_one then finds no frames and
        // wraps to 0.
        stream.end_of_data = false;
        return;
    }
    int64_t previous_end = -1;
    // A buffer that starts before the previous one ended begins a new pass: after one from 22050
    // to 30000, a start of 0 counts as a wrap. previous_end carries over from queued to filled, so
    // a wrap between the two lists is found as well.
    const auto starts_over = [&](int32_t index) {
        const AudioStream::Buffer& buffer = stream.buffers[index];
        const bool wraps = previous_end >= 0 && buffer.start_frame < previous_end;
        previous_end = buffer.start_frame + buffer.frames;
        return wraps;
    };
    for (const int32_t index : stream.queued) {
        if (starts_over(index)) {
            // The position is worked out before seek_locked empties the queue it is read from.
            seek_locked(stream, position_locked(stream));
            return;
        }
    }
    for (size_t i = 0; i < stream.filled.size(); ++i) {
        if (starts_over(stream.filled[i])) {
            stream.free_buffers.insert(stream.free_buffers.end(), stream.filled.begin() + static_cast<ptrdiff_t>(i),
                                       stream.filled.end());
            stream.filled.resize(i);
            // What remains reaches the end of the file, so nothing more is to be decoded.
            stream.end_of_data = true;
            stream.next_frame = stream.length_pcm;
            ++stream.generation;  // a block being decoded belongs to the next pass too
            return;
        }
    }
}

void seek_stream(AudioStream& stream, uint32_t frame)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    seek_locked(stream, frame);
}

uint32_t stream_position(AudioStream& stream)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    return position_locked(stream);
}

bool stream_played_out(AudioStream& stream)
{
    std::lock_guard<std::mutex> guard(stream.lock);
    // An empty source alone does not prove the end: decoding may lag behind, or a seek may be
    // pending.
    if (!stream.source || stream.hold || !stream.end_of_data || !stream.filled.empty() || stream.seek_to >= 0)
        return false;
    const ALint state = source_state(stream.source);
    // reclaim_played_locked rewinds a source that ran dry, so a finished stream can also show as
    // initial with nothing queued.
    return state == AL_STOPPED || (state == AL_INITIAL && stream.queued.empty());
}

StreamFeeder::StreamFeeder(bool own_thread) : m_own_thread(own_thread)
{
    if (m_own_thread && !m_thread.start([this] { run(); }))
        m_own_thread = false;  // the caller's update serves the streams instead
}

StreamFeeder::~StreamFeeder() { stop(); }

void StreamFeeder::add(std::shared_ptr<AudioStream> stream)
{
    {
        std::lock_guard<std::mutex> guard(m_list_lock);
        // The list lock is released before the wake, so the woken thread does not have to wait for
        // it.
        m_streams.push_back(std::move(stream));
    }
    wake();
}

// A pass under way works on its own copy of the list, so it may still serve the stream once after
// this returns; the shared pointer keeps it alive until then.
void StreamFeeder::remove(const AudioStream* stream)
{
    std::lock_guard<std::mutex> guard(m_list_lock);
    std::erase_if(m_streams, [stream](const std::shared_ptr<AudioStream>& entry) { return entry.get() == stream; });
}

void StreamFeeder::wake() { m_wake.set(); }

void StreamFeeder::stop()
{
    // Set before the wake, so the thread sees it when its wait ends. The join waits for a running
    // pass to finish, and a second call finds no thread to join.
    m_stopping = true;
    m_wake.set();
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard<std::mutex> guard(m_list_lock);
    m_streams.clear();
}

void StreamFeeder::serve()
{
    if (!m_own_thread && !m_stopping)
        serve_all();
}

void StreamFeeder::run()
{
    set_current_thread_name("audio streams");
    while (!m_stopping) {
        serve_all();
        (void)m_wake.wait_for(kServeIntervalMs);
    }
}

void StreamFeeder::serve_all()
{
    std::lock_guard<std::mutex> serving(m_serve_lock);
    std::vector<std::shared_ptr<AudioStream>> streams;
    {
        std::lock_guard<std::mutex> guard(m_list_lock);
        // Served from a copy, so add and remove do not wait while files are decoded.
        streams = m_streams;
    }
    for (const std::shared_ptr<AudioStream>& stream : streams)
        serve_stream(*stream);
    // Whole samples and failed streams need nothing more once open.
    std::lock_guard<std::mutex> guard(m_list_lock);
    std::erase_if(m_streams, [](const std::shared_ptr<AudioStream>& stream) {
        const OpenState state = stream->state.load();
        return state == OpenState::error || (state == OpenState::ready && stream->whole_sample);
    });
}

void StreamFeeder::serve_stream(AudioStream& stream)
{
    if (stream.state.load() == OpenState::loading)
        (void)open_stream(stream);
    if (stream.state.load() != OpenState::ready || stream.whole_sample)
        return;
    // Goes on until the free buffers are used up or the data ends.
    while (fill_one(stream)) {
    }
}

// Takes no serve lock, so the stream must not be in the list yet, or a pass could open it at the
// same time.
AudioResult StreamFeeder::open_now(AudioStream& stream) { return open_stream(stream); }

AudioResult StreamFeeder::open_stream(AudioStream& stream)
{
    // Kept local until the open has succeeded, so a failure leaves the stream's own decoder
    // untouched.
    SoundDecoder decoder;
    AudioResult opened = decoder.open(stream.path);
    const ALenum format = opened == AudioResult::ok ? openal_format(decoder.channels()) : 0;
    if (!format) {
        stream.state = OpenState::error;
        return opened == AudioResult::ok ? AudioResult::bad_format : opened;
    }
    stream.sample_rate = decoder.sample_rate();
    stream.channels = decoder.channels();
    stream.format = format;
    stream.length_pcm = static_cast<uint32_t>(
        std::min<uint64_t>(decoder.frames(), std::numeric_limits<uint32_t>::max()));
    if (stream.whole_sample) {
        std::vector<int16_t> samples;
        if (!decoder.read_all(samples)) {
            stream.state = OpenState::error;
            return AudioResult::bad_format;
        }
        // Counted from the samples really decoded, replacing the length the decoder announced.
        stream.length_pcm = static_cast<uint32_t>(samples.size() / static_cast<size_t>(stream.channels));
        alGenBuffers(1, &stream.sample_buffer);
        alBufferData(stream.sample_buffer, format, samples.data(), static_cast<ALsizei>(samples.size() * 2),
                     static_cast<ALsizei>(stream.sample_rate));
        stream.state = OpenState::ready;
        return AudioResult::ok;
    }
    stream.decoder = std::move(decoder);
    {
        std::lock_guard<std::mutex> guard(stream.lock);
        for (int32_t i = 0; i < AudioStream::kBufferCount; ++i) {
            alGenBuffers(1, &stream.buffers[i].id);
            stream.free_buffers.push_back(i);
        }
        stream.buffers_made = true;
    }
    // Open means something to play: the first buffers are decoded first.
    for (int32_t i = 0; i < AudioStream::kReadyBuffers && fill_one(stream); ++i) {
    }
    // Published last: other threads may use the fields above once they read ready. A very short
    // file may have filled fewer buffers than kReadyBuffers by now.
    stream.state = OpenState::ready;
    return AudioResult::ok;
}

}  // namespace zyn::platform
