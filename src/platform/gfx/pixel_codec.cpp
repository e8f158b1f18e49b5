/*
 * Converts single colours and whole images between packed pixel layouts and 8-bit channels.
 * encode_argb splits a packed colour into four bytes and stores them as one pixel, while
 * decode_to_rgba8 walks rows the other way and widens or narrows each channel to a byte. Both lean
 * on the small helpers at the top, and the 16-bit float formats pass through float_to_half and
 * half_to_float, which work on the bit patterns directly. Nothing is kept between calls. The two
 * switches do not cover the same formats: g16r16, g16r16f and g32r32f can be written but not read
 * back.
 */
#include "platform/gfx/pixel_codec.h"

#include <cmath>
#include <cstring>

#include "platform/gfx/pixel_format.h"

namespace zyn::platform {
namespace {

uint8_t channel(uint32_t argb, int shift) { return static_cast<uint8_t>((argb >> shift) & 0xFF); }

float unit(uint8_t byte) { return static_cast<float>(byte) / 255.0f; }

// Narrows a 0 to 1 channel to a byte, rounding to the nearest: 0.5 gives 127.5 and so 128.
uint8_t to_byte(float value)
{
    // Written as a negated test so that a NaN, for which each comparison is false, also ends as 0
    // and never reaches lround.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// The put and get helpers copy through memcpy because a pixel's address need not be aligned for
// its type; the bytes keep the machine's own order.
void put16(uint8_t* out, uint16_t value) { std::memcpy(out, &value, 2); }
void put32(uint8_t* out, uint32_t value) { std::memcpy(out, &value, 4); }
void put_float(uint8_t* out, float value) { std::memcpy(out, &value, 4); }

// Multiplying by 257 repeats the byte in both halves (0xAB becomes 0xABAB), so 255 reaches 65535
// exactly and the high byte gives the original back.
uint16_t unorm16(uint8_t byte) { return static_cast<uint16_t>(byte * 257u); }

uint16_t get16(const uint8_t* p)
{
    uint16_t value;
    std::memcpy(&value, p, 2);
    return value;
}

float get_float(const uint8_t* p)
{
    float value;
    std::memcpy(&value, p, 4);
    return value;
}

// Scales a `bits`-wide value to 0..255, adding half the divisor to round to nearest. For 5 bits,
// 16 gives (4080 + 15) / 31 = 132 and 31 gives 255. The value must already be masked to its width.
uint8_t expand_bits(uint32_t value, int bits)
{
    return static_cast<uint8_t>((value * 255u + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

}  // namespace

// Rebuilds the float's sign, exponent and mantissa in half layout, with the exponent bias moved
// from 127 to 15. 1.0 has a stored exponent of 127, which becomes 15, giving 0x3C00. Halfway cases
// round away from zero.
uint16_t float_to_half(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    // Tested on the raw exponent, before the overflow test below would turn a NaN into infinity;
    // bit 0x200 keeps a NaN's mantissa nonzero.
    if (((bits >> 23) & 0xFF) == 0xFF)  // infinity or not a number
        return static_cast<uint16_t>(sign | 0x7C00u | (mantissa ? 0x200u : 0u));
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    // Too small for a normal half, so the value becomes a subnormal one, or a signed zero once it
    // is below half of the smallest subnormal.
    if (exponent <= 0) {
        if (exponent < -10)
            return static_cast<uint16_t>(sign);
        // A subnormal half has no implied leading 1, so the float's own is made explicit before
        // shifting. For 2^-15 the exponent is 0, the shift 14, and 0x800000 >> 14 gives 0x200.
        mantissa |= 0x800000u;
        const uint32_t shift = static_cast<uint32_t>(14 - exponent);
        uint32_t half = mantissa >> shift;
        // The last bit shifted out decides the rounding. A carry out of 0x3FF gives 0x400, which
        // is the smallest normal half.
        if ((mantissa >> (shift - 1)) & 1u)
            ++half;
        return static_cast<uint16_t>(sign | half);
    }
    uint32_t half = sign | (static_cast<uint32_t>(exponent) << 10) | (mantissa >> 13);
    // Bit 12 is the highest of the 13 dropped bits. At the top of the range the carry reaches
    // infinity: 65520 goes from 0x7BFF to 0x7C00.
    if (mantissa & 0x1000u)
        ++half;  // rounds up into the exponent when the mantissa is full, as it should
    return static_cast<uint16_t>(half);
}

// Each half has an exact float, so nothing is rounded here; only the subnormal ones need more than
// moved fields.
float half_to_float(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {
            // Starts at the float exponent of 2^-14 and lowers it for each shift that brings the
            // leading 1 up to bit 10. The half 0x0001 takes ten shifts, ending at 103, which is
            // 2^-24. A zero mantissa would loop forever, hence the separate case above.
            exponent = 127 - 15 + 1;
            while ((mantissa & 0x400u) == 0) {
                mantissa <<= 1;
                --exponent;
            }
            bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 31) {
        // Exponent 31 is infinity or NaN; the mantissa moves along, so a NaN stays a NaN.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
    }
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// `out` must have room for a whole pixel, up to 16 bytes for a32b32g32r32f. A refused format
// leaves it untouched.
bool encode_argb(PixelFormat format, uint32_t argb, uint8_t* out)
{
    const uint8_t a = channel(argb, 24), r = channel(argb, 16), g = channel(argb, 8), b = channel(argb, 0);
    switch (format) {
    case PixelFormat::a8r8g8b8:
    case PixelFormat::x8r8g8b8:
        put32(out, argb);
        return true;
    case PixelFormat::a8b8g8r8:
    case PixelFormat::x8b8g8r8:
        // Alpha and green stay in place while red and blue trade positions.
        put32(out, (argb & 0xFF00FF00u) | (uint32_t(r)) | (uint32_t(b) << 16));
        return true;
    case PixelFormat::r8g8b8:
        out[0] = b;
        out[1] = g;
        out[2] = r;
        return true;
    case PixelFormat::r5g6b5:
        // Low bits are cut off, not rounded: red 255, green 128 and blue 64 become 31, 32 and 8,
        // packed as 0xFC08.
        put16(out, static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)));
        return true;
    case PixelFormat::x1r5g5b5:
    case PixelFormat::a1r5g5b5:
        // One bit of alpha remains, set from 128 upwards; x1r5g5b5 gets it too, in the bit that
        // decoding ignores.
        put16(out, static_cast<uint16_t>(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
        return true;
    case PixelFormat::a4r4g4b4:
        put16(out, static_cast<uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4)));
        return true;
    case PixelFormat::a8:
        out[0] = a;
        return true;
    case PixelFormat::l8:
        // Luminance formats take the red channel alone, without weighing in green and blue, so
        // only a grey colour keeps its brightness.
        out[0] = r;
        return true;
    case PixelFormat::a8l8:
        out[0] = r;
        out[1] = a;
        return true;
    case PixelFormat::l16:
        put16(out, unorm16(r));
        return true;
    case PixelFormat::g16r16:
        put16(out, unorm16(r));
        put16(out + 2, unorm16(g));
        return true;
    case PixelFormat::a16b16g16r16:
        put16(out, unorm16(r));
        put16(out + 2, unorm16(g));
        put16(out + 4, unorm16(b));
        put16(out + 6, unorm16(a));
        return true;
    case PixelFormat::r16f:
        put16(out, float_to_half(unit(r)));
        return true;
    case PixelFormat::g16r16f:
        put16(out, float_to_half(unit(r)));
        put16(out + 2, float_to_half(unit(g)));
        return true;
    case PixelFormat::a16b16g16r16f:
        put16(out, float_to_half(unit(r)));
        put16(out + 2, float_to_half(unit(g)));
        put16(out + 4, float_to_half(unit(b)));
        put16(out + 6, float_to_half(unit(a)));
        return true;
    case PixelFormat::r32f:
        put_float(out, unit(r));
        return true;
    case PixelFormat::g32r32f:
        put_float(out, unit(r));
        put_float(out + 4, unit(g));
        return true;
    case PixelFormat::a32b32g32r32f:
        put_float(out, unit(r));
        put_float(out + 4, unit(g));
        put_float(out + 8, unit(b));
        put_float(out + 12, unit(a));
        return true;
    default:
        return false;
    }
}

// `pixels` must hold `height` rows at `pitch`, which may be wider than the pixels themselves. The
// first refusal leaves `rgba` as it was; a format that only the switch refuses has already
// replaced its contents with zeros.
bool decode_to_rgba8(PixelFormat format, const uint8_t* pixels, uint32_t width, uint32_t height, uint32_t pitch,
                     std::vector<uint8_t>& rgba)
{
    const uint32_t bytes_per_pixel = pixel_format_layout(format).bits_per_pixel / 8;
    // Both tests are needed: dxt1 has 4 bits per pixel and divides to 0, but the other compressed
    // formats have 8 and would pass as one byte per pixel.
    if (bytes_per_pixel == 0 || is_block_compressed(format))
        return false;
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            const uint8_t* p = row + static_cast<size_t>(x) * bytes_per_pixel;
            // A format without alpha keeps this 255 and comes out opaque.
            uint8_t r = 0, g = 0, b = 0, a = 255;
            switch (format) {
            case PixelFormat::a8r8g8b8:
                a = p[3];
                [[fallthrough]];
            case PixelFormat::x8r8g8b8:
                r = p[2];
                g = p[1];
                b = p[0];
                break;
            case PixelFormat::a8b8g8r8:
                a = p[3];
                [[fallthrough]];
            case PixelFormat::x8b8g8r8:
                r = p[0];
                g = p[1];
                b = p[2];
                break;
            case PixelFormat::r8g8b8:
                r = p[2];
                g = p[1];
                b = p[0];
                break;
            case PixelFormat::r5g6b5: {
                const uint16_t v = get16(p);
                r = expand_bits(v >> 11, 5);
                g = expand_bits((v >> 5) & 63, 6);
                b = expand_bits(v & 31, 5);
                break;
            }
            case PixelFormat::a1r5g5b5:
            case PixelFormat::x1r5g5b5: {
                const uint16_t v = get16(p);
                r = expand_bits((v >> 10) & 31, 5);
                g = expand_bits((v >> 5) & 31, 5);
                b = expand_bits(v & 31, 5);
                if (format == PixelFormat::a1r5g5b5)
                    a = (v & 0x8000) ? 255 : 0;
                break;
            }
            case PixelFormat::a4r4g4b4: {
                const uint16_t v = get16(p);
                a = expand_bits(v >> 12, 4);
                r = expand_bits((v >> 8) & 15, 4);
                g = expand_bits((v >> 4) & 15, 4);
                b = expand_bits(v & 15, 4);
                break;
            }
            case PixelFormat::a8:
                a = p[0];
                r = g = b = 0;
                break;
            case PixelFormat::l8:
                r = g = b = p[0];
                break;
            case PixelFormat::a8l8:
                r = g = b = p[0];
                a = p[1];
                break;
            case PixelFormat::l16:
                // The high byte alone is kept, which undoes unorm16 exactly.
                r = g = b = static_cast<uint8_t>(get16(p) >> 8);
                break;
            case PixelFormat::a16b16g16r16:
                r = static_cast<uint8_t>(get16(p) >> 8);
                g = static_cast<uint8_t>(get16(p + 2) >> 8);
                b = static_cast<uint8_t>(get16(p + 4) >> 8);
                a = static_cast<uint8_t>(get16(p + 6) >> 8);
                break;
            case PixelFormat::r16f:
                // A lone red channel is spread over all three colours, so it is shown as grey.
                r = g = b = to_byte(half_to_float(get16(p)));
                break;
            case PixelFormat::a16b16g16r16f:
                r = to_byte(half_to_float(get16(p)));
                g = to_byte(half_to_float(get16(p + 2)));
                b = to_byte(half_to_float(get16(p + 4)));
                a = to_byte(half_to_float(get16(p + 6)));
                break;
            case PixelFormat::r32f:
                r = g = b = to_byte(get_float(p));
                break;
            case PixelFormat::a32b32g32r32f:
                r = to_byte(get_float(p));
                g = to_byte(get_float(p + 4));
                b = to_byte(get_float(p + 8));
                a = to_byte(get_float(p + 12));
                break;
            default:
                return false;
            }
            out[0] = r;
            out[1] = g;
            out[2] = b;
            out[3] = a;
        }
    }
    return true;
}

}  // namespace zyn::platform
