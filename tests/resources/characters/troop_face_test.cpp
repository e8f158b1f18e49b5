// A troop's face value set through the face of its skin: the age stored
// clamped, the choices the skin holds kept and the rest re-encoded away.

#include <gtest/gtest.h>

#include "resources/characters/face_key.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "resources/characters/troop_face.h"
#include "script/records/troop.h"

namespace zyn::resources {

namespace {

// Skin 0: 3 hairs, 2 beards, 2 face textures, 3 face keys; skin 1: one
// hair, no beard, one face texture, one face key.
std::unique_ptr<Skin> make_skin(int32_t hairs, int32_t beards, int32_t face_textures, int32_t face_keys)
{
    auto skin = std::make_unique<Skin>();
    skin->hair_meshes.assign(static_cast<size_t>(hairs), nullptr);
    skin->beards.resize(static_cast<size_t>(beards));
    skin->face_textures.resize(static_cast<size_t>(face_textures));
    // Both skins get the same two hair textures, so hair texture 1 is in range for each and stays
    // through every case.
    skin->hair_textures = {"hair_a", "hair_b"};
    skin->face_keys.resize(static_cast<size_t>(face_keys));
    return skin;
}

class TroopFaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FaceParams& params = face_params();
        m_saved_skins.swap(params.skins);
        m_saved_count = params.skin_count;
        // The order matters: a troop's skin number is the index in this list, and the smaller skin
        // has to be last for the case of skin 9 to end there.
        params.skins.push_back(make_skin(3, 2, 2, 3));
        params.skins.push_back(make_skin(1, 0, 1, 1));
        params.skin_count = 2;
        params.reset_face();
    }
    void TearDown() override
    {
        FaceParams& params = face_params();
        params.skins.swap(m_saved_skins);
        params.skin_count = m_saved_count;
        params.reset_face();
    }

private:
    std::vector<std::unique_ptr<Skin>> m_saved_skins;
    int32_t m_saved_count = 0;
};

}  // namespace

TEST_F(TroopFaceTest, TheAgeIsStoredClampedThroughTheTroopsSkin)
{
    struct Case {
        const char* what;
        int32_t skin;
        float value;
        float age;  // as the key then holds it
        int32_t hair;
        int32_t beard;
        int32_t face_texture;
        float morph_0;
        float morph_2;
    };
    // Ages are scaled by 63 with the fraction cut: 0.5 gives 31, and 0.25 gives 15.75, stored as
    // 15. On skin 1 hair 2, beard 1 and face texture 1 are out of range and become -1, -1 and 0;
    // morph 2 lies past its single face key and is lost, while morph 0 stays.
    const Case cases[] = {
        {"a value inside 0..1", 0, 0.5f, 31.0f / 63.0f, 2, 1, 1, 3.0f / 7.0f, 5.0f / 7.0f},
        {"above 1 is 1", 0, 1.7f, 1.0f, 2, 1, 1, 3.0f / 7.0f, 5.0f / 7.0f},
        {"below 0 is 0", 0, -0.3f, 0.0f, 2, 1, 1, 3.0f / 7.0f, 5.0f / 7.0f},
        {"the second skin holds less", 1, 0.25f, 15.0f / 63.0f, -1, -1, 0, 3.0f / 7.0f, 0.0f},
        {"a skin past the list is the last", 9, 0.25f, 15.0f / 63.0f, -1, -1, 0, 3.0f / 7.0f, 0.0f},
    };
    for (const Case& c : cases) {
        FaceKey key;
        key.set_hair(2);
        key.set_beard(1);
        key.set_face_texture(1);
        key.set_hair_texture(1);
        key.set_hair_color(0.5f);
        // 0.9 is stored as 56, which no case expects, so an age left unchanged fails the test.
        key.set_age(0.9f);
        key.set_value_6(0.75f);
        key.set_morph(0, 3.0f / 7.0f);
        key.set_morph(2, 5.0f / 7.0f);
        key.set_morph(10, 1.0f);  // past every skin's face keys
        script::Troop troop;
        troop.set_skin(c.skin);
        troop.face_key_1 = key.words;
        troop.face_key_2 = {1, 2, 3, 4};

        // Going through the face is what filters the key: whatever the skin lacks is dropped in
        // decoding, and encoding starts from cleared words, so morph 10 and the sixth value end as
        // 0.
        set_troop_face_value(troop, c.value);

        const FaceKey stored(troop.face_key_1);
        EXPECT_FLOAT_EQ(stored.get_age(), c.age) << c.what;
        EXPECT_EQ(stored.get_hair(), c.hair) << c.what;
        EXPECT_EQ(stored.get_beard(), c.beard) << c.what;
        EXPECT_EQ(stored.get_face_texture(), c.face_texture) << c.what;
        EXPECT_EQ(stored.get_hair_texture(), 1) << c.what;
        // Encoding a decoded value must give the same step again: 31 / 63 goes back to 31, or
        // repeated calls would lower the colour bit by bit.
        EXPECT_FLOAT_EQ(stored.get_hair_color(), 31.0f / 63.0f) << c.what;
        EXPECT_EQ(stored.get_value_6(), 0.0f) << c.what << ": the sixth value is not re-encoded";
        EXPECT_FLOAT_EQ(stored.get_morph(0), c.morph_0) << c.what;
        EXPECT_FLOAT_EQ(stored.get_morph(2), c.morph_2) << c.what;
        EXPECT_EQ(stored.get_morph(10), 0.0f) << c.what;
        EXPECT_EQ(troop.face_key_2, (std::array<uint64_t, 4>{1, 2, 3, 4})) << c.what << ": the second key stays";
    }
}

}  // namespace zyn::resources
