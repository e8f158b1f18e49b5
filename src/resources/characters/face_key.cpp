/*
 * Packs and unpacks the fields of a face key and converts the key to and from its hex text. The
 * accessors go through get_field and set_field, which shift and mask one field inside a 64-bit
 * word, so a write leaves the neighbouring fields alone. Values are quantised on the way in, so
 * what is read back can differ slightly from what was set. Setters mask rather than clamp: a value
 * too large for its field wraps.
 */
#include "resources/characters/face_key.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/text/engine_string.h"

namespace zyn::resources {

namespace {

constexpr uint64_t kSixBits = 0x3F;
constexpr uint64_t kThreeBits = 0x7;

enum FaceField : int32_t {
    kHairShift = 0,
    kBeardShift = 6,
    kFaceTextureShift = 12,
    kHairTextureShift = 18,
    kHairColorShift = 24,
    kAgeShift = 30,
    kValue6Shift = 36
};

uint32_t get_field(uint64_t word, int32_t shift, uint64_t mask)
{
    return static_cast<uint32_t>((word >> shift) & mask);
}

// Clears the field, then ors in the new bits. The value is masked first so that excess bits cannot
// spill into the next field: 65 written to a 6-bit field is stored as 1.
void set_field(uint64_t& word, int32_t shift, uint64_t mask, uint64_t value)
{
    word = (word & ~(mask << shift)) | ((value & mask) << shift);
}

// truncate(value x 63) as the 6-bit field; a negative value wraps as its low bits.
uint64_t six_bit_fraction(float value) { return static_cast<uint64_t>(static_cast<int64_t>(value * 63.0f)); }

// Reads a 16-character group as strtoull with base 16 reads it: it stops at
// the first character that is not a hexadecimal digit.
uint64_t read_hex_group(const char* text)
{
    // The 17th byte stays zero and ends the string; without it strtoull would run on into the next
    // group.
    char group[17] = {};
    std::memcpy(group, text, 16);
    return std::strtoull(group, nullptr, 16);
}

}  // namespace

int32_t round_half_down(float value)
{
    const float whole = std::floor(value);
    return static_cast<int32_t>(whole) + (value - whole > 0.5f ? 1 : 0);
}

int32_t FaceKey::get_hair() const { return static_cast<int32_t>(get_field(words[0], kHairShift, kSixBits)) - 1; }
// Index 4 is stored as 5 and -1 as 0. The largest index that survives is 62, since 63 becomes 64,
// which masks to 0 and reads back as none.
void FaceKey::set_hair(int32_t index) { set_field(words[0], kHairShift, kSixBits, static_cast<uint64_t>(index + 1)); }
int32_t FaceKey::get_beard() const { return static_cast<int32_t>(get_field(words[0], kBeardShift, kSixBits)) - 1; }
void FaceKey::set_beard(int32_t index) { set_field(words[0], kBeardShift, kSixBits, static_cast<uint64_t>(index + 1)); }

// Stored without the + 1 used for hair and beard, so 0 is the first texture and there is no value
// for none.
int32_t FaceKey::get_face_texture() const
{
    return static_cast<int32_t>(get_field(words[0], kFaceTextureShift, kSixBits));
}
void FaceKey::set_face_texture(int32_t index)
{
    set_field(words[0], kFaceTextureShift, kSixBits, static_cast<uint64_t>(index));
}
int32_t FaceKey::get_hair_texture() const
{
    return static_cast<int32_t>(get_field(words[0], kHairTextureShift, kSixBits));
}
void FaceKey::set_hair_texture(int32_t index)
{
    set_field(words[0], kHairTextureShift, kSixBits, static_cast<uint64_t>(index));
}

float FaceKey::get_hair_color() const
{
    return static_cast<float>(get_field(words[0], kHairColorShift, kSixBits)) / 63.0f;
}
// 0.5 x 63 = 31.5 is cut to 31 and reads back as about 0.492; 1.0 gives the full 63.
void FaceKey::set_hair_color(float value) { set_field(words[0], kHairColorShift, kSixBits, six_bit_fraction(value)); }
float FaceKey::get_age() const { return static_cast<float>(get_field(words[0], kAgeShift, kSixBits)) / 63.0f; }
void FaceKey::set_age(float value) { set_field(words[0], kAgeShift, kSixBits, six_bit_fraction(value)); }
float FaceKey::get_value_6() const { return static_cast<float>(get_field(words[0], kValue6Shift, kSixBits)) / 63.0f; }
void FaceKey::set_value_6(float value) { set_field(words[0], kValue6Shift, kSixBits, six_bit_fraction(value)); }

uint32_t FaceKey::get_morph_field(int32_t index) const
{
    if (index < 0 || index >= kFaceMorphCount)
        return 0;
    // Index 25 lies in word 1 + 25 / 21 = 2 at bit 3 x 4 = 12; the last index, 62, takes bits 60
    // to 62 of word 3.
    return get_field(words[static_cast<size_t>(1 + index / kMorphsPerFaceWord)], 3 * (index % kMorphsPerFaceWord),
                     kThreeBits);
}

float FaceKey::get_morph(int32_t index) const { return static_cast<float>(get_morph_field(index)) / 7.0f; }

void FaceKey::set_morph(int32_t index, float value)
{
    if (index < 0 || index >= kFaceMorphCount)
        return;
    // A morph of 0.5 gives 3.5, rounds down to 3 and reads back as 3 / 7, about 0.429.
    set_field(words[static_cast<size_t>(1 + index / kMorphsPerFaceWord)], 3 * (index % kMorphsPerFaceWord), kThreeBits,
              static_cast<uint64_t>(static_cast<int64_t>(round_half_down(value * 7.0f))));
}

core::EngineString FaceKey::to_hex_string() const
{
    // The precision of 16 pads each word with leading zeros, which keeps the text at the exact
    // length from_hex_string demands.
    return core::EngineString::format("%.16llx%.16llx%.16llx%.16llx", static_cast<unsigned long long>(words[0]),
                                      static_cast<unsigned long long>(words[1]),
                                      static_cast<unsigned long long>(words[2]),
                                      static_cast<unsigned long long>(words[3]));
}

bool FaceKey::from_hex_string(const core::EngineString& text)
{
    // This check also bounds the copies below: the last group starts at character 48 and ends at
    // 64.
    if (text.get_length() != kFaceKeyHexLength)
        return false;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = read_hex_group(text.c_str() + 16 * i);
    return true;
}

}  // namespace zyn::resources
