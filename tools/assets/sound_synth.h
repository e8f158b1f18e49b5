#pragma once
// The building blocks of the sound maker: mono float buffers at one rate,
// envelopes, FM and additive voices, filtered noise and plucked strings,
// each added into a buffer at a start time. Every random draw comes from a
// seeded sequence of its own, so the same recipe makes the same samples on
// every run and machine (the game folder's files are compared with what the
// maker writes).

#include <cstdint>
#include <initializer_list>
#include <vector>

constexpr int32_t kSoundRate = 22050;  // Hz, every file the maker writes

// Mono samples, nominally in [-1, 1] once normalised.
using Samples = std::vector<float>;

// Samples of a length in seconds at kSoundRate (rounded to the nearest frame).
int64_t frames_of(double seconds);
// An empty buffer of that length.
Samples silence(double seconds);

// A deterministic white noise in [-1, 1] (xorshift32; a seed of 0 is taken as 1).
class NoiseSource {
public:
    explicit NoiseSource(uint32_t seed) : m_state(seed != 0 ? seed : 1u) {}
    float next();
    double unit();  // [0, 1)

private:
    uint32_t m_state;
};

// Level over a note: a linear rise over `attack`, then an exponential fall
// towards `sustain` with time constant `decay` (0 holds the peak), and a
// linear fall to 0 over `release` after the note's length.
struct Envelope {
    double attack = 0.005;  // seconds
    double decay = 0.2;     // seconds, time constant; 0: no fall
    double sustain = 0.0;   // [0, 1], the level the fall tends to
    double release = 0.02;  // seconds after the note's length

    [[nodiscard]] double level(double t, double length) const;
    // How long the note sounds in all: its length and the release.
    [[nodiscard]] double span(double length) const { return length + release; }
};

// Two-operator FM: a sine carrier whose phase a sine modulator at `ratio`
// times its frequency moves by `index` radians (falling to `index_floor` ×
// index with time constant `index_decay`), with vibrato.
struct FmVoice {
    double ratio = 1.0;
    double index = 0.0;          // radians at the note's start
    double index_decay = 0.0;    // seconds, time constant; 0: constant
    double index_floor = 0.0;    // [0, 1], what the index falls to, as a share of `index`
    double vibrato_depth = 0.0;  // share of the frequency, [0, 0.05]
    double vibrato_rate = 5.0;   // Hz
    Envelope envelope;
};

// One note of an FM voice whose pitch glides exponentially from `from_hz`
// to `to_hz` over its length.
void add_fm_note(Samples& out, double start, double length, double from_hz, double to_hz, double amplitude,
                 const FmVoice& voice);

// Inharmonic partials of a struck body (bells, blades, gongs): each a sine
// at `ratio` × the base frequency, with its own level and decay time.
struct Partial {
    double ratio;
    double amplitude;
    double decay;  // seconds, time constant
};
void add_partials(Samples& out, double start, double length, double base_hz, double amplitude,
                  std::initializer_list<Partial> partials);

enum class FilterKind { low_pass, band_pass, high_pass };

// Noise through a state-variable filter whose cut-off glides exponentially
// from `from_hz` to `to_hz` over the burst's length.
struct NoiseBurst {
    double length = 0.1;  // seconds (the envelope's release follows)
    FilterKind filter = FilterKind::band_pass;
    double from_hz = 1000.0;
    double to_hz = 1000.0;
    double damping = 0.7;  // [0.05, 2]: lower rings narrower
    Envelope envelope;
    uint32_t seed = 1;
};
void add_noise(Samples& out, double start, double amplitude, const NoiseBurst& burst);

// A plucked string (a noise-filled delay line whose average feeds back):
// `damping` in [0, 1) shortens the ring, `brightness` in [0, 1] keeps the highs.
void add_pluck(Samples& out, double start, double length, double hz, double amplitude, double damping,
               double brightness, uint32_t seed);

// A voiced sound: a buzz of harmonics (up to kVoiceHarmonicsHz) at a
// gliding pitch with breath noise, shaped by three formant band-passes (the
// vowel).
struct VoiceShape {
    double formants[3] = {730.0, 1090.0, 2440.0};  // Hz: "a"
    double formant_levels[3] = {1.0, 0.5, 0.25};
    double formant_width = 0.12;  // bandwidth as a share of each formant's frequency
    double breath = 0.1;          // [0, 1], share of noise in the source
    double vibrato_depth = 0.0;   // share of the pitch
    double vibrato_rate = 5.0;    // Hz
    Envelope envelope;
    uint32_t seed = 1;
};
constexpr double kVoiceHarmonicsHz = 5000.0;
void add_voice(Samples& out, double start, double length, double from_hz, double to_hz, double amplitude,
               const VoiceShape& shape);

// Scales the buffer so that its largest magnitude is `peak` (a silent buffer stays silent).
void normalise(Samples& samples, double peak);
// Fades the last `seconds` to zero (so a sound that is cut ends without a click).
void fade_out_tail(Samples& samples, double seconds);
// Makes the buffer loop without a seam: its last `seconds` are faded out
// and laid over its first `seconds` faded in, and the buffer is shortened by
// them.
void close_loop(Samples& samples, double seconds);
// Makes a buffer made longer than its loop (notes ringing past the end)
// loop without a seam: what lies past `loop_seconds` is added back at the
// start, as it would sound when the loop comes round, and the buffer is cut there.
void fold_loop(Samples& samples, double loop_seconds);
