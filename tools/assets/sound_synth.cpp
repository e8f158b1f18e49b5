#include "sound_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Struck partials rise over this long and fade over the last stretch of
// their length, so no partial starts or stops with a click.
constexpr double kPartialAttack = 0.002;  // seconds
constexpr double kPartialFade = 0.01;     // seconds
constexpr double kPluckAttack = 0.0005;   // seconds: a string's first swing without a step
constexpr double kPluckPoint = 0.25;      // where along the string it is plucked
// The filter's cut-off stays below this share of the rate (its tangent grows without bound at a half).
constexpr double kMaxCutoffShare = 0.45;

// Adds one value at a frame when the frame lies in the buffer.
void add_at(Samples& out, int64_t frame, double value)
{
    if (frame >= 0 && frame < static_cast<int64_t>(out.size()))
        out[static_cast<size_t>(frame)] += static_cast<float>(value);
}

// Exponential glide from `from` to `to` over `length` seconds, held after it.
double glide(double from, double to, double t, double length)
{
    if (length <= 0.0 || from <= 0.0 || to <= 0.0)
        return to;
    return from * std::pow(to / from, std::clamp(t / length, 0.0, 1.0));
}

// A state-variable filter in trapezoidal form: stable at every cut-off
// below half the rate, so glides may sweep freely.
class StateVariableFilter {
public:
    double step(double input, FilterKind kind, double cutoff_hz, double damping)
    {
        const double g = std::tan(std::numbers::pi * std::min(cutoff_hz / kSoundRate, kMaxCutoffShare));
        const double a1 = 1.0 / (1.0 + g * (g + damping));
        const double a2 = g * a1;
        const double a3 = g * a2;
        const double v3 = input - m_ic2;
        const double v1 = a1 * m_ic1 + a2 * v3;
        const double v2 = m_ic2 + a2 * m_ic1 + a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        switch (kind) {
        case FilterKind::low_pass:
            return v2;
        case FilterKind::band_pass:
            return v1 * damping;  // unity gain at the centre
        case FilterKind::high_pass:
            return input - damping * v1 - v2;
        }
        return v2;
    }

private:
    double m_ic1 = 0.0;
    double m_ic2 = 0.0;
};

}  // namespace

int64_t frames_of(double seconds) { return std::max<int64_t>(0, std::llround(seconds * kSoundRate)); }

Samples silence(double seconds) { return Samples(static_cast<size_t>(frames_of(seconds)), 0.0f); }

float NoiseSource::next()
{
    m_state ^= m_state << 13;
    m_state ^= m_state >> 17;
    m_state ^= m_state << 5;
    return static_cast<float>(static_cast<double>(m_state) / 2147483648.0 - 1.0);
}

double NoiseSource::unit() { return (static_cast<double>(next()) + 1.0) * 0.5 * (1.0 - 1e-9); }

double Envelope::level(double t, double length) const
{
    if (t < 0.0)
        return 0.0;
    double value = 1.0;
    if (attack > 0.0 && t < attack) {
        value = t / attack;
    } else if (decay > 0.0) {
        value = sustain + (1.0 - sustain) * std::exp(-(t - attack) / decay);
    }
    if (t > length)
        value *= release > 0.0 ? std::max(0.0, 1.0 - (t - length) / release) : 0.0;
    return value;
}

void add_fm_note(Samples& out, double start, double length, double from_hz, double to_hz, double amplitude,
                 const FmVoice& voice)
{
    const int64_t first = frames_of(start);
    const int64_t count = frames_of(voice.envelope.span(length));
    double carrier = 0.0;
    double modulator = 0.0;
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double vibrato = 1.0 + voice.vibrato_depth * std::sin(kTwoPi * voice.vibrato_rate * t);
        const double hz = glide(from_hz, to_hz, t, length) * vibrato;
        const double fall = voice.index_decay > 0.0 ? std::exp(-t / voice.index_decay) : 1.0;
        const double index = voice.index * (voice.index_floor + (1.0 - voice.index_floor) * fall);
        add_at(out, first + i,
               amplitude * voice.envelope.level(t, length) * std::sin(carrier + index * std::sin(modulator)));
        carrier = std::fmod(carrier + kTwoPi * hz / kSoundRate, kTwoPi);
        modulator = std::fmod(modulator + kTwoPi * hz * voice.ratio / kSoundRate, kTwoPi);
    }
}

void add_partials(Samples& out, double start, double length, double base_hz, double amplitude,
                  std::initializer_list<Partial> partials)
{
    const int64_t first = frames_of(start);
    const int64_t count = frames_of(length);
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double edge = std::min({1.0, t / kPartialAttack, (length - t) / kPartialFade});
        double value = 0.0;
        for (const Partial& p : partials)
            value += p.amplitude * std::exp(-t / p.decay) * std::sin(kTwoPi * p.ratio * base_hz * t);
        add_at(out, first + i, amplitude * std::max(0.0, edge) * value);
    }
}

void add_noise(Samples& out, double start, double amplitude, const NoiseBurst& burst)
{
    NoiseSource noise(burst.seed);
    StateVariableFilter filter;
    const int64_t first = frames_of(start);
    const int64_t count = frames_of(burst.envelope.span(burst.length));
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double cutoff = glide(burst.from_hz, burst.to_hz, t, burst.length);
        const double value = filter.step(noise.next(), burst.filter, cutoff, burst.damping);
        add_at(out, first + i, amplitude * burst.envelope.level(t, burst.length) * value);
    }
}

void add_voice(Samples& out, double start, double length, double from_hz, double to_hz, double amplitude,
               const VoiceShape& shape)
{
    NoiseSource noise(shape.seed);
    StateVariableFilter formants[3];
    const int64_t first = frames_of(start);
    const int64_t count = frames_of(shape.envelope.span(length));
    double phase = 0.0;  // of the fundamental, in cycles
    for (int64_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSoundRate;
        const double vibrato = 1.0 + shape.vibrato_depth * std::sin(kTwoPi * shape.vibrato_rate * t);
        const double hz = glide(from_hz, to_hz, t, length) * vibrato;
        // A sawtooth made of its harmonics, so that none folds over the rate's half.
        double buzz = 0.0;
        for (int k = 1; k * hz < kVoiceHarmonicsHz; ++k)
            buzz += std::sin(kTwoPi * k * phase) / k;
        const double source = (1.0 - shape.breath) * buzz * 0.5 + shape.breath * noise.next();
        double value = 0.0;
        for (int f = 0; f < 3; ++f)
            value += shape.formant_levels[f] *
                     formants[f].step(source, FilterKind::band_pass, shape.formants[f], shape.formant_width);
        add_at(out, first + i, amplitude * shape.envelope.level(t, length) * value);
        phase = std::fmod(phase + hz / kSoundRate, 1.0);
    }
}

void add_pluck(Samples& out, double start, double length, double hz, double amplitude, double damping,
               double brightness, uint32_t seed)
{
    // The loop's delay in samples, read between samples so that high notes
    // keep their pitch; the averaging in the loop adds the rest of a period.
    const double delay = std::max(2.0, kSoundRate / hz - 0.5 * (1.0 - brightness));
    const auto period = static_cast<size_t>(delay);
    const auto count = static_cast<size_t>(frames_of(length));
    const double loss = 1.0 - 0.05 * std::clamp(damping, 0.0, 0.99);
    NoiseSource noise(seed);
    std::vector<double> string(count);  // what the string has sounded so far
    const int64_t first = frames_of(start);
    for (size_t n = 0; n < count; ++n) {
        double value = 0.0;
        // The excitation over the first period: the string's shape where
        // the finger lets it go (a triangle peaking a quarter along),
        // roughened by noise for a brighter pluck.
        if (n < period) {
            const double x = static_cast<double>(n) / static_cast<double>(period);
            const double shape = x < kPluckPoint ? x / kPluckPoint : (1.0 - x) / (1.0 - kPluckPoint);
            value = (shape - 0.5) * 2.0 * (1.0 - 0.5 * brightness) + 0.5 * brightness * noise.next();
        }
        // The feedback: the string a period ago, averaged with its neighbour for the damping of the highs.
        const double back = static_cast<double>(n) - delay;
        if (back >= 1.0) {
            const auto i = static_cast<size_t>(back);
            const double f = back - static_cast<double>(i);
            const double now = string[i] * (1.0 - f) + string[i + 1] * f;
            const double before = string[i - 1] * (1.0 - f) + string[i] * f;
            value += loss * (brightness * now + (1.0 - brightness) * 0.5 * (now + before));
        }
        string[n] = value;
        const double t = static_cast<double>(n) / kSoundRate;
        const double edge = std::min({1.0, t / kPluckAttack, (length - t) / kPartialFade});
        add_at(out, first + static_cast<int64_t>(n), amplitude * std::max(0.0, edge) * value);
    }
}

void normalise(Samples& samples, double peak)
{
    float largest = 0.0f;
    for (float value : samples)
        largest = std::max(largest, std::fabs(value));
    if (largest <= 0.0f)
        return;
    const auto scale = static_cast<float>(peak / largest);
    for (float& value : samples)
        value *= scale;
}

void fade_out_tail(Samples& samples, double seconds)
{
    const auto count = static_cast<size_t>(std::min<int64_t>(frames_of(seconds), static_cast<int64_t>(samples.size())));
    for (size_t i = 0; i < count; ++i)
        samples[samples.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / static_cast<double>(count));
}

void close_loop(Samples& samples, double seconds)
{
    const size_t overlap = static_cast<size_t>(
        std::min<int64_t>(frames_of(seconds), static_cast<int64_t>(samples.size() / 2)));
    const size_t length = samples.size() - overlap;
    // Equal power: the two parts are uncorrelated noise and sounds more often than not.
    for (size_t i = 0; i < overlap; ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
        const double in = std::sin(0.5 * std::numbers::pi * x);
        const double out = std::cos(0.5 * std::numbers::pi * x);
        samples[i] = static_cast<float>(samples[i] * in + samples[length + i] * out);
    }
    samples.resize(length);
}

void fold_loop(Samples& samples, double loop_seconds)
{
    const auto length = static_cast<size_t>(
        std::min<int64_t>(frames_of(loop_seconds), static_cast<int64_t>(samples.size())));
    if (length == 0)
        return;
    for (size_t i = length; i < samples.size(); ++i)
        samples[i % length] += samples[i];
    samples.resize(length);
}
