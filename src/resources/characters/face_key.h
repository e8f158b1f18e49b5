#pragma once
// FaceKey: a face packed into four 64-bit words. Word 0 holds the choices
// and 6-bit values; words 1 to 3 hold 63 morph values of 3 bits, 21 a word.
//
//   w0 bits  0-5   hair mesh index + 1 (0 = none)
//   w0 bits  6-11  beard mesh index + 1 (0 = none)
//   w0 bits 12-17  face texture index
//   w0 bits 18-23  hair texture index
//   w0 bits 24-29  hair colour, value x 63 truncated
//   w0 bits 30-35  age, value x 63 truncated
//   w0 bits 36-41  a sixth value, value x 63 truncated (scripts only)
//   w0 bits 42-63  0
//   morph i (0..62): word 1 + i / 21, bits 3 x (i % 21) .. + 2,
//                    round-half-down(value x 7); bit 63 of words 1-3 is 0
//
// Text form: the four words as 16 lower-case hex digits each, w0 first.

#include <array>
#include <cstdint>

namespace zyn::core {
class EngineString;
}

namespace zyn::resources {

constexpr int32_t kFaceMorphCount = 63;
constexpr int32_t kMorphsPerFaceWord = 21;
constexpr int32_t kFaceKeyHexLength = 64;

// Floor, plus one only when the fraction exceeds 0.5 (0.5 itself goes down).
[[nodiscard]] int32_t round_half_down(float value);

struct FaceKey {
    std::array<uint64_t, 4> words{};

    FaceKey() = default;
    explicit FaceKey(const std::array<uint64_t, 4>& w) : words(w) {}
    bool operator==(const FaceKey& other) const { return words == other.words; }

    // Indices are stored + 1 for hair and beard (so -1 is none), masked to 6 bits.
    [[nodiscard]] int32_t get_hair() const;
    void set_hair(int32_t index);
    [[nodiscard]] int32_t get_beard() const;
    void set_beard(int32_t index);
    [[nodiscard]] int32_t get_face_texture() const;
    void set_face_texture(int32_t index);
    [[nodiscard]] int32_t get_hair_texture() const;
    void set_hair_texture(int32_t index);
    // 6-bit fractions: get = field / 63, set = truncate(value x 63) masked.
    [[nodiscard]] float get_hair_color() const;
    void set_hair_color(float value);
    [[nodiscard]] float get_age() const;
    void set_age(float value);
    [[nodiscard]] float get_value_6() const;
    void set_value_6(float value);
    // Morph i in 0..62 (others: 0 / unchanged): get = field / 7,
    // set = round-half-down(value x 7) masked to 3 bits.
    [[nodiscard]] float get_morph(int32_t index) const;
    void set_morph(int32_t index, float value);
    [[nodiscard]] uint32_t get_morph_field(int32_t index) const;

    // A random face between this key and other from rand() (the current
    // face's skin), written back into this key (random_face.cpp).
    void randomize_between(const FaceKey& other);

    [[nodiscard]] core::EngineString to_hex_string() const;
    // Only a text of exactly 64 characters is taken: each 16-character group
    // is read as hex up to its first non-hex character. Any other length
    // leaves the key unchanged and answers false.
    bool from_hex_string(const core::EngineString& text);
};

}  // namespace zyn::resources
