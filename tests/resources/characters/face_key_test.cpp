// Face keys: the bit layout of the fields and morphs, the hex text form, and
// decoding and encoding against a skin; random faces between two keys.

#include <gtest/gtest.h>

#include "core/random/crt_random.h"
#include "core/text/engine_string.h"
#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"

namespace zyn::resources {

namespace {

// A skin with only the counts that decoding looks at: 3 hairs, 2 beards,
// 2 face textures (the second allows hair textures 1 and 2), 3 hair
// textures, 5 face keys.
std::unique_ptr<Skin> make_counting_skin()
{
    auto skin = std::make_unique<Skin>();
    skin->name = "skin_counting";
    skin->hair_meshes.assign(3, nullptr);
    skin->beards.resize(2);
    skin->face_textures.resize(2);
    skin->face_textures[1].allowed_hair_textures = {1, 2};
    skin->hair_textures = {"hair_a", "hair_b", "hair_c"};
    skin->face_keys.resize(5);
    return skin;
}

// Installs skins in the global face and puts the old ones back.
class FaceParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FaceParams& params = face_params();
        // m_saved_skins starts empty, so this swap both keeps the old skins and leaves the global
        // list empty. The counting skin pushed below therefore gets index 0.
        m_saved_skins.swap(params.skins);
        m_saved_count = params.skin_count;
        params.skins.push_back(make_counting_skin());
        params.skin_count = 1;
        params.reset_face();
        m_saved_rand = core::crt_rand_state();
    }
    void TearDown() override
    {
        FaceParams& params = face_params();
        params.skins.swap(m_saved_skins);
        params.skin_count = m_saved_count;
        params.reset_face();
        core::crt_set_rand_state(m_saved_rand);
    }

private:
    std::vector<std::unique_ptr<Skin>> m_saved_skins;
    int32_t m_saved_count = 0;
    uint32_t m_saved_rand = 0;
};

}  // namespace

TEST(FaceKeyTest, HexTextRoundTripsAndRefusesOtherLengths)
{
    EXPECT_STREQ(FaceKey().to_hex_string().c_str(), std::string(64, '0').c_str());

    const FaceKey key({0x0123456789abcdefULL, 1, 0xfedcba9876543210ULL, 0x8000000000000000ULL});
    const core::EngineString text = key.to_hex_string();
    EXPECT_STREQ(text.c_str(), "0123456789abcdef0000000000000001fedcba98765432108000000000000000");
    FaceKey back;
    ASSERT_TRUE(back.from_hex_string(text));
    EXPECT_EQ(back, key);

    // The text is all 'f', valid hex, so only its length can cause the refusal. A refused text
    // must leave the key as it was, hence the copy compared afterwards.
    for (const int length : {0, 63, 65}) {
        FaceKey unchanged = key;
        EXPECT_FALSE(
            unchanged.from_hex_string(core::EngineString(std::string(static_cast<size_t>(length), 'f').c_str())))
            << length;
        EXPECT_EQ(unchanged, key) << length;
    }

    // Each group reads hex up to its first other character; upper case is hex too.
    FaceKey partial;
    // Four groups of 16 characters, one for each word. The last, 12x4 and twelve zeros, stops at
    // the x and gives 0x12; the digits behind it are dropped, yet the call succeeds.
    const std::string text_with_stop = std::string("00000000000000ff") + "ABCDEF0000000000" + std::string(16, '0') +
                                       "12x4" + std::string(12, '0');
    ASSERT_TRUE(partial.from_hex_string(core::EngineString(text_with_stop.c_str())));
    EXPECT_EQ(partial.words[0], 0xffULL);
    EXPECT_EQ(partial.words[1], 0xABCDEF0000000000ULL);
    EXPECT_EQ(partial.words[2], 0ULL);
    EXPECT_EQ(partial.words[3], 0x12ULL);
}

TEST(FaceKeyTest, FieldsSitInTheirBits)
{
    struct Case {
        const char* field;
        void (*set)(FaceKey&);
        uint64_t w0;
    };
    // Fields are six bits wide. Hair and beard are stored plus one so that 0 can mean none: beard
    // 2 becomes 3 at bit 6, and hair 63 becomes 64, which the mask turns into 0. Textures are
    // stored as they are, so 65 & 63 is 1. Fractions are scaled by 63 and cut: 0.5 gives 31.5,
    // stored as 31.
    const Case cases[] = {
        {"hair 0 is stored 1", [](FaceKey& k) { k.set_hair(0); }, 0x1},
        {"hair -1 is stored 0", [](FaceKey& k) { k.set_hair(-1); }, 0x0},
        {"hair 63 wraps to 0", [](FaceKey& k) { k.set_hair(63); }, 0x0},
        {"beard 2", [](FaceKey& k) { k.set_beard(2); }, 0x3ULL << 6},
        {"face texture 5", [](FaceKey& k) { k.set_face_texture(5); }, 0x5ULL << 12},
        {"hair texture 65 masks to 1", [](FaceKey& k) { k.set_hair_texture(65); }, 0x1ULL << 18},
        {"hair colour 0.5 is 31", [](FaceKey& k) { k.set_hair_color(0.5f); }, 31ULL << 24},
        {"age 1 crosses the half words", [](FaceKey& k) { k.set_age(1.0f); }, 63ULL << 30},
        {"sixth value 1", [](FaceKey& k) { k.set_value_6(1.0f); }, 63ULL << 36},
    };
    for (const Case& c : cases) {
        FaceKey key;
        c.set(key);
        EXPECT_EQ(key.words[0], c.w0) << c.field;
        EXPECT_EQ(key.words[1], 0ULL) << c.field;
    }
    FaceKey key;
    key.set_hair(4);
    key.set_beard(1);
    EXPECT_EQ(key.get_hair(), 4);
    EXPECT_EQ(key.get_beard(), 1);
    key.set_hair_color(0.5f);
    EXPECT_NEAR(key.get_hair_color(), 31.0f / 63.0f, 1e-6f);
}

TEST(FaceKeyTest, MorphsRoundHalfDownIntoThreeBits)
{
    struct Case {
        float value;
        uint32_t field;
    };
    // The value times 7 is rounded, with an exact half going down: 0.5 gives 3.5 and so 3, 0.58
    // gives 4.06 and so 4. 0.2142 and 0.2143 lie on either side of 1.5 / 7, giving 1 and 2.
    const Case cases[] = {{0.0f, 0}, {0.5f, 3}, {0.58f, 4}, {1.0f, 7}, {0.2142f, 1}, {0.2143f, 2}, {0.0714f, 0}};
    for (const Case& c : cases) {
        FaceKey key;
        key.set_morph(0, c.value);
        EXPECT_EQ(key.get_morph_field(0), c.field) << c.value;
    }
    EXPECT_EQ(round_half_down(3.5f), 3);
    EXPECT_EQ(round_half_down(3.51f), 4);
    // Down means towards the lower number, not towards zero, so -0.5 becomes -1.
    EXPECT_EQ(round_half_down(-0.5f), -1);

    // Morph 20 is bits 60-62 of w1, morph 21 the low bits of w2; the other bits stay.
    FaceKey key({0, 0x8000000000000000ULL, 0, 0});
    // A word holds 21 morphs of three bits, which leaves its bit 63 free. That bit is set
    // beforehand, so 7 << 60 beside it makes the leading F expected below; morph 62 has the same
    // place in w3.
    key.set_morph(20, 1.0f);
    key.set_morph(21, 3.0f / 7.0f);
    key.set_morph(62, 1.0f);
    key.set_morph(63, 1.0f);  // no such morph
    EXPECT_EQ(key.words[1], 0xF000000000000000ULL);
    EXPECT_EQ(key.words[2], 0x3ULL);
    EXPECT_EQ(key.words[3], 0x7ULL << 60);
    EXPECT_FLOAT_EQ(key.get_morph(20), 1.0f);
    EXPECT_FLOAT_EQ(key.get_morph(63), 0.0f);
}

TEST_F(FaceParamsTest, ZeroKeyDecodesToTheBareFace)
{
    FaceParams& params = face_params();
    params.decode(FaceKey());
    EXPECT_EQ(params.hair, -1);
    EXPECT_EQ(params.beard, -1);
    EXPECT_EQ(params.face_texture, 0);
    EXPECT_EQ(params.hair_texture, 0);
    EXPECT_EQ(params.hair_color, 0.0f);
    EXPECT_EQ(params.age, 0.0f);
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(params.morphs[static_cast<size_t>(i)], 0.0f) << i;
    // Morphs beyond the skin's five keys keep their values.
    EXPECT_EQ(params.morphs[5], 0.5f);
}

TEST_F(FaceParamsTest, IndicesBeyondTheSkinAreNoneOrZeroNotClamped)
{
    FaceKey key;
    // Each index equals its count, the first value out of range. Clamping would give hair 2, beard
    // 1, face texture 1 and hair texture 2, so the results below tell the two rules apart.
    key.set_hair(3);          // the skin has hairs 0..2
    key.set_beard(2);         // beards 0..1
    key.set_face_texture(2);  // face textures 0..1
    key.set_hair_texture(3);  // hair textures 0..2
    FaceParams& params = face_params();
    params.decode(key);
    EXPECT_EQ(params.hair, -1);
    EXPECT_EQ(params.beard, -1);
    EXPECT_EQ(params.face_texture, 0);
    EXPECT_EQ(params.hair_texture, 0);
}

TEST_F(FaceParamsTest, EncodeThenDecodeKeepsTheChoices)
{
    FaceParams& params = face_params();
    params.hair = 2;
    params.beard = 1;
    params.face_texture = 1;
    params.hair_texture = 2;
    params.hair_color = 0.5f;
    params.age = 1.0f;
    params.morphs[0] = 0.5f;
    params.morphs[4] = 0.58f;
    params.morphs[5] = 1.0f;  // beyond the skin's keys: not encoded
    FaceKey key;
    key.words[0] = ~0ULL;  // encoding clears every word first
    params.encode(key);
    // Bits 36 and up hold the sixth value, which encoding does not write; with the word filled
    // beforehand, only clearing can make them 0.
    EXPECT_EQ(key.words[0] >> 36, 0ULL);
    EXPECT_EQ(key.get_morph_field(0), 3u);
    EXPECT_EQ(key.get_morph_field(4), 4u);
    EXPECT_EQ(key.get_morph_field(5), 0u);

    params.reset_face();
    params.decode(key);
    EXPECT_EQ(params.hair, 2);
    EXPECT_EQ(params.beard, 1);
    EXPECT_EQ(params.face_texture, 1);
    EXPECT_EQ(params.hair_texture, 2);
    EXPECT_NEAR(params.hair_color, 0.492f, 0.001f);
    EXPECT_FLOAT_EQ(params.age, 1.0f);
}

TEST_F(FaceParamsTest, EqualKeysGiveTheSameFaceForAnySeed)
{
    FaceKey key;
    key.set_hair(1);
    key.set_beard(0);
    key.set_face_texture(0);  // lists no allowed hair textures
    key.set_hair_texture(2);
    // 0.75 is stored as 47 and 0.25 as 15. make_random_face has to bring back exactly these steps,
    // because the encoded result is compared with the key bit for bit.
    key.set_hair_color(0.75f);
    key.set_age(0.25f);
    for (int32_t i = 0; i < 5; ++i)
        key.set_morph(i, static_cast<float>(i) / 7.0f);
    FaceParams& params = face_params();
    for (const int32_t seed : {0, 1, 7, 123456, -5, 0x7FFFFFFF}) {
        params.make_random_face(key, key, seed);
        FaceKey out;
        params.encode(out);
        EXPECT_EQ(out, key) << seed;
    }

    // A face texture that lists hair textures picks among them.
    key.set_face_texture(1);
    for (const int32_t seed : {0, 1, 2, 3, 99}) {
        params.make_random_face(key, key, seed);
        EXPECT_EQ(params.hair, 1) << seed;
        // The key still names hair texture 2, but the list {1, 2} decides here, so 1 is right as
        // well and 0 is not.
        EXPECT_TRUE(params.hair_texture == 1 || params.hair_texture == 2) << seed;
    }
}

TEST_F(FaceParamsTest, RandomFacesRepeatForASeedAndStayBetweenTheKeys)
{
    FaceKey a;
    FaceKey b;
    a.set_hair(0);
    b.set_hair(2);
    a.set_age(0.0f);
    b.set_age(1.0f);
    for (int32_t i = 0; i < 5; ++i) {
        a.set_morph(i, 0.0f);
        b.set_morph(i, 1.0f);
    }
    FaceParams& params = face_params();
    params.make_random_face(a, b, 42);
    FaceKey first;
    params.encode(first);
    params.make_random_face(a, b, 42);
    FaceKey again;
    params.encode(again);
    EXPECT_EQ(first, again);

    bool varied = false;
    for (int32_t seed = 0; seed < 50; ++seed) {
        params.make_random_face(a, b, seed);
        EXPECT_GE(params.hair, 0);
        EXPECT_LE(params.hair, 2);
        EXPECT_GE(params.age, 0.0f);
        EXPECT_LE(params.age, 1.0f);
        FaceKey out;
        params.encode(out);
        // One seed of the 50 with a face unlike the one of seed 42 is enough; seed 42 itself is in
        // the range and gives an equal key.
        varied = varied || !(out == first);
    }
    EXPECT_TRUE(varied);

    // The generator's first draw for seed 0: x = 485863250 stepped once.
    FaceRandom random(0);
    // Unsigned arithmetic wraps at 2^32, as the generator's state does. The remainder is at most
    // 15816, so the draw is at least 0 and below 1.
    const uint32_t x = 485863250u * 31313759u + 485863250u;
    EXPECT_FLOAT_EQ(random.next(), static_cast<float>(x % 15817u) / 15817.0f);
}

TEST_F(FaceParamsTest, FreeRandomFaceFollowsTheRuntimeSequence)
{
    FaceKey a;
    FaceKey b;
    a.set_hair(0);
    b.set_hair(2);
    core::crt_srand(17);
    FaceKey first = a;
    first.randomize_between(b);
    // The first call has moved the runtime sequence on, so it is seeded again; both keys start as
    // copies of a because randomize_between changes the key it is called on.
    core::crt_srand(17);
    FaceKey second = a;
    second.randomize_between(b);
    EXPECT_EQ(first, second);
    EXPECT_GE(first.get_hair(), 0);
    EXPECT_LE(first.get_hair(), 2);
}

TEST_F(FaceParamsTest, ChooseClampsTheSkinAndDecodesForSeedMinusOne)
{
    FaceParams& params = face_params();
    FaceKey key;
    key.set_hair(2);
    // The skin is clamped to the list, which holds one skin, so -4 and the later 9 both give 0.
    // Seed -1 takes the first key as it is: hair 2, where the empty second key would give -1.
    params.choose(-4, -1, key, FaceKey());
    EXPECT_EQ(params.skin, 0);
    EXPECT_EQ(params.hair, 2);
    params.choose(9, -1, key, FaceKey());
    EXPECT_EQ(params.skin, 0);
}

}  // namespace zyn::resources
