// Random mixes of every codec, written into one stream and read back: each
// value must come back as its codec promises, whatever its neighbours and
// bit offsets. Values of the lossy codecs lie on their grids, so they too
// must come back exactly.

#include "wire/bits/bit_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/math/position.h"
#include "core/math/vec2.h"
#include "core/math/vec3.h"

namespace zyn::wire {

namespace {

using Check = std::function<void(BitStream&)>;

// Each write_random_field call draws a value, writes it at the stream's cursor and hands back a
// closure holding copies of the value and its width or range. The closures keep no reference to
// this object, but each one reads at the current cursor, so they must run in the order of the
// writes.
class CodecMix {
public:
    explicit CodecMix(uint32_t seed) : m_random(seed) {}

    // Writes one random field and returns the check that reads it back.
    Check write_random_field(BitStream& stream)
    {
        // Both ends of draw are inclusive, so 13 is possible and lands in the default branch, the
        // position.
        switch (draw(0, 13)) {
        case 0: {
            const int32_t n = draw(1, 32);
            const uint32_t v = draw_u32() & mask(n);
            stream.write_bits(v, n);
            return [=](BitStream& s) { EXPECT_EQ(s.read_bits(n), v) << "bits " << n; };
        }
        case 1: {
            const int32_t n = draw(1, 31);
            const int32_t offset = draw(-100000, 100000);
            // The sum is made in unsigned arithmetic because it can pass INT32_MAX: offset 100000
            // plus raw bits 0x7FFFFFFF wraps to -2147383649. The check expects that same wrapped
            // value from the reader.
            const int32_t v = static_cast<int32_t>(static_cast<uint32_t>(offset) + (draw_u32() & mask(n)));
            stream.write_offset_value(v, n, offset);
            return [=](BitStream& s) { EXPECT_EQ(s.read_i32(n, offset), v) << "offset value"; };
        }
        case 2: {
            const int32_t n = draw(2, 32);
            const int32_t half = n == 32 ? INT32_MAX : static_cast<int32_t>(mask(n - 1));
            const int32_t v = draw(-half - 1, half);
            // INT32_MIN as the offset stands for two's complement instead of a real offset, and
            // the reader must be given the same marker. With n = 8, half is 127 and v lies in
            // -128..127.
            stream.write_signed_value(v, n, INT32_MIN);
            return [=](BitStream& s) { EXPECT_EQ(s.read_i32(n, INT32_MIN), v) << "signed " << n; };
        }
        case 3: {
            const uint64_t v = (uint64_t{draw_u32()} << 32) | draw_u32();
            stream.write_u64(v);
            return [=](BitStream& s) { EXPECT_EQ(s.read_u64(), v) << "u64"; };
        }
        case 4: {
            const int32_t n = draw(1, 20);
            const float min = static_cast<float>(draw(-1000, 1000));
            // The step is a power of two from 1 down to 1/16, which keeps v exact in a float. At n
            // = 20 and step 1/16 the largest value is just under 66536, needing 17 integer and 4
            // fraction bits of the 24 a float has.
            const float step = 1.0f / static_cast<float>(1 << draw(0, 4));
            const float v = min + static_cast<float>(draw_u32() & mask(n)) * step;
            stream.write_quantized_float(v, n, min, step);
            return [=](BitStream& s) { EXPECT_EQ(s.read_quantized_float(n, min, step), v) << "quantized"; };
        }
        case 5: {
            const int32_t n = draw(1, 20);
            const float min = -512.0f;
            const float step = 0.125f;
            const core::Vec3 v{grid(min, step, n), grid(min, step, n), grid(min, step, n)};
            stream.write_vector3_quantized(v, n, min, step);
            return [=](BitStream& s) { EXPECT_EQ(s.read_vector3_quantized(n, min, step), v) << "vector3 " << n; };
        }
        case 6: {
            const core::Vec3 v{draw_float(), draw_float(), draw_float()};
            // Width 32 sends the floats themselves, so these values need not lie on a grid and
            // still compare equal.
            stream.write_vector3_quantized(v, 32, 0.0f, 1.0f);
            return [=](BitStream& s) { EXPECT_EQ(s.read_vector3_quantized(32, 0.0f, 1.0f), v) << "raw vector3"; };
        }
        case 7: {
            // The writer takes no width: it always spends 17 bits on a component, which the reader
            // has to be told. A step of 1/128 keeps the grid exact.
            const core::Vec2 p{grid(-500.0f, 0.0078125f, 17), grid(-500.0f, 0.0078125f, 17)};
            stream.write_vector2_quantized(p, -500.0f, 0.0078125f);
            return [=](BitStream& s) { EXPECT_EQ(s.read_vector2_quantized(17, -500.0f, 0.0078125f), p) << "vector2"; };
        }
        case 8: {
            const uint32_t v = draw_u32() % 300000;
            stream.write_sequence(v);
            // Zero stays zero and all other numbers fold into 1..65500, so 65501 travels as 1. The
            // check reads the raw 16 bits because read_sequence would need a reference number.
            const uint32_t wire = v == 0 ? 0 : (v - 1) % 65500 + 1;
            return [=](BitStream& s) { EXPECT_EQ(s.read_bits(16), wire) << "sequence " << v; };
        }
        case 9: {
            // The random shift spreads the values over all magnitudes; without it nearly every one
            // would need the full eight groups.
            const uint32_t v = draw_u32() >> draw(0, 31);
            stream.write_nibble_varint(v);
            return [=](BitStream& s) { EXPECT_EQ(s.read_nibble_varint(), v) << "nibble varint"; };
        }
        case 10: {
            const uint64_t v = ((uint64_t{draw_u32()} << 32) | draw_u32()) >> draw(0, 63);
            stream.write_varint64(v);
            return [=](BitStream& s) { EXPECT_EQ(s.read_varint64(), v & ~uint64_t{63}) << "varint64"; };
        }
        case 11: {
            std::string text(static_cast<size_t>(draw(0, 60)), ' ');
            // Zero is left out of the characters, since the check rebuilds the text from a C
            // string and would stop at an embedded zero.
            for (char& c : text)
                c = static_cast<char>(draw(1, 255));
            const int32_t max = draw(1, 80);
            stream.write_string(text.data(), static_cast<int32_t>(text.size()), max);
            // The maximum counts the terminator, so a text of 60 with a maximum of 50 arrives as
            // its first 49 characters, and a maximum of 1 leaves nothing.
            const std::string travels = static_cast<int32_t>(text.size()) >= max
                                            ? text.substr(0, static_cast<size_t>(max - 1))
                                            : text;
            return [=](BitStream& s) {
                char buffer[128];
                EXPECT_EQ(s.read_string(buffer, sizeof buffer), static_cast<int32_t>(travels.size()));
                EXPECT_EQ(std::string(buffer), travels) << "string";
            };
        }
        case 12: {
            std::vector<uint8_t> bytes(static_cast<size_t>(draw(0, 450)));
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(draw_u32());
            stream.write_byte_block(bytes.data(), static_cast<int32_t>(bytes.size()));
            return [=](BitStream& s) {
                // read_byte_block is not told the size of its destination, so the buffer has room
                // for the largest block, 450 bytes, and is cut to the real count before comparing.
                std::vector<uint8_t> read(450);
                EXPECT_EQ(s.read_byte_block(read.data()), static_cast<int32_t>(bytes.size()));
                read.resize(bytes.size());
                EXPECT_EQ(read, bytes) << "byte block";
            };
        }
        default: {
            core::Position frame;
            frame.rotate_z(draw_float() * 3.0f);
            frame.rotate_x(draw_float() * 3.0f);
            frame.origin = core::Vec4{grid(-100.0f, 0.25f, 12), grid(-100.0f, 0.25f, 12), grid(-100.0f, 0.25f, 12),
                                      0.0f};
            stream.write_position(frame, 12, -100.0f, 0.25f, -1.01f, 0.0005f);
            return [=](BitStream& s) {
                core::Position read;
                s.read_position(read, 12, -100.0f, 0.25f, -1.01f, 0.0005f);
                // The origin lies on its grid and must match exactly. The axes pass through a
                // quantized quaternion, so they are only compared within 0.005, ten of its steps.
                EXPECT_EQ(read.origin.to_vec3(), frame.origin.to_vec3()) << "position origin";
                EXPECT_NEAR(read.f.x, frame.f.x, 0.005f);
                EXPECT_NEAR(read.u.z, frame.u.z, 0.005f);
            };
        }
        }
    }

private:
    // Shifting a 32-bit value by 32 is undefined, hence the separate answer for full width.
    static uint32_t mask(int32_t n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }
    int32_t draw(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(m_random); }
    uint32_t draw_u32() { return static_cast<uint32_t>(m_random()); }
    float draw_float() { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(m_random); }
    // The result is exact only while the step is a power of two and the sum fits a float's 24
    // bits; the callers choose their ranges so.
    float grid(float min, float step, int32_t n) { return min + static_cast<float>(draw_u32() & mask(n)) * step; }

    // The standard fixes the numbers this engine yields but not how the distributions use them, so
    // one seed can give different fields with another standard library.
    std::mt19937 m_random;
};

TEST(BitStreamProperty, EveryCodecReadsBackWhatWasWrittenInAnyMix)
{
    CodecMix mix(20240611);
    for (int round = 0; round < 300; ++round) {
        BitStream stream;
        std::vector<Check> checks;
        // Field counts run from 1 to 120 and start over: round 119 writes 120 fields, round 120
        // writes one.
        const int fields = 1 + round % 120;
        for (int i = 0; i < fields; ++i)
            checks.push_back(mix.write_random_field(stream));
        const int32_t written = stream.length_bits();
        stream.set_cursor(0);
        for (const Check& check : checks)
            check(stream);
        ASSERT_FALSE(stream.read_failed()) << "round " << round;
        // A codec that reads more or fewer bits than it wrote shows up here, even if its own value
        // came back right.
        ASSERT_EQ(stream.cursor(), written) << "round " << round;
        // EXPECT failures inside the checks do not stop the test, so this ends it at the first bad
        // round and names that round.
        if (HasFailure())
            FAIL() << "round " << round;
    }
}

}  // namespace

}  // namespace zyn::wire
