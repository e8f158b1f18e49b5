// The face generator's choices: the arrows' wrap, the face key they make and
// read back, randomising (which keeps the age) and resetting the deforms.

#include "windows/face/face_choices.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "core/random/crt_random.h"
#include "core/text/engine_string.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"

namespace zyn::windows {

namespace {

// One skin of the given counts in place of the module's skins, put back afterwards.
class FaceChoicesTest : public ::testing::Test {
protected:
    // The skins, their count and the random state are globals shared by the whole process, so each
    // test takes them over here and TearDown hands them back.
    void SetUp() override
    {
        // The swap moves the module's skins out without copying them and leaves the global list
        // empty while skin_count keeps its old value. A test that needs a skin therefore calls
        // use_skin first.
        m_saved.swap(resources::face_params().skins);
        m_saved_count = resources::face_params().skin_count;
        m_saved_rand = core::crt_rand_state();
    }
    // The list and its count go back before set_skin(0), so that call works on the restored skins
    // and not on the test's single one.
    void TearDown() override
    {
        core::crt_set_rand_state(m_saved_rand);
        resources::face_params().skins.swap(m_saved);
        resources::face_params().skin_count = m_saved_count;
        resources::face_params().set_skin(0);
    }
    // The entries are placeholders (null meshes, default beards, one repeated texture name),
    // because the tests depend on how many there are and not on what they hold.
    void use_skin(int32_t hairs, int32_t beards, int32_t faces, int32_t hair_materials, int32_t deform_keys)
    {
        auto skin = std::make_unique<resources::Skin>();
        skin->hair_meshes.assign(static_cast<size_t>(hairs), nullptr);
        skin->beards.assign(static_cast<size_t>(beards), resources::BeardEntry());
        skin->face_textures.resize(static_cast<size_t>(faces));
        skin->hair_textures.assign(static_cast<size_t>(hair_materials), core::EngineString("hair"));
        skin->face_keys.resize(static_cast<size_t>(deform_keys));
        // Clearing first puts the new skin at index 0, which is the index the tests pass to the
        // functions they check.
        resources::face_params().skins.clear();
        resources::face_params().skins.push_back(std::move(skin));
        // The count is kept apart from the vector, so it has to be set by hand to agree with it.
        resources::face_params().skin_count = 1;
    }

private:
    std::vector<std::unique_ptr<resources::Skin>> m_saved;
    int32_t m_saved_count = 0;
    uint32_t m_saved_rand = 0;
};

}  // namespace

TEST_F(FaceChoicesTest, ArrowsWrapRoundTheSkinsStyles)
{
    struct Case {
        FaceArrow arrow;
        int32_t start;
        FaceSkinCounts counts;
        int32_t expected;
    };
    // The expected values below show the order: 3 beards, 5 hairs, then 4 faces. use_skin takes
    // hairs before beards, so the two lists can't be copied from one to the other.
    const FaceSkinCounts three_beards{3, 5, 4, 1, 8};
    const FaceSkinCounts bare{0, 0, 0, 0, 0};
    // Beards and hairs have one more position than the skin has styles, since 0 means none: 3
    // beards give 0 to 3. Faces start at 0, so 4 faces also give 0 to 3.
    const Case cases[] = {
        {FaceArrow::prev_beard, 0, three_beards, 3},  // none -> the last beard
        {FaceArrow::next_beard, 3, three_beards, 0},  // past the last -> none
        {FaceArrow::next_beard, 1, three_beards, 2},
        {FaceArrow::prev_beard, 2, three_beards, 1},
        {FaceArrow::prev_hair, 0, three_beards, 5},
        {FaceArrow::next_hair, 5, three_beards, 0},
        {FaceArrow::prev_face, 0, three_beards, 3},  // faces go round without a "none"
        {FaceArrow::next_face, 3, three_beards, 0},
        {FaceArrow::next_face, 1, three_beards, 2},
        {FaceArrow::next_beard, 0, bare, 0},  // a skin without beards stays at none
        {FaceArrow::prev_beard, 0, bare, 0},
        {FaceArrow::prev_face, 0, bare, 0},  // and without faces at 0, never a division by zero
        {FaceArrow::next_face, 0, bare, 0},
    };
    for (const Case& c : cases) {
        FaceChoices choices;
        // The pointer to member lets one loop body set and check whichever field the arrow moves.
        // It starts at the face texture, which the face arrows keep.
        int32_t FaceChoices::*field = &FaceChoices::face_texture;
        if (c.arrow == FaceArrow::next_beard || c.arrow == FaceArrow::prev_beard)
            field = &FaceChoices::beard;
        else if (c.arrow == FaceArrow::next_hair || c.arrow == FaceArrow::prev_hair)
            field = &FaceChoices::hair;
        choices.*field = c.start;
        step_face_choice(choices, c.arrow, c.counts);
        EXPECT_EQ(choices.*field, c.expected) << static_cast<int>(c.arrow) << " from " << c.start;
    }
}

TEST_F(FaceChoicesTest, TheLastDeformKeyHasNoSlider)
{
    // The result is the key count less one, held between 0 and 63: 80 keys would give 79 and are
    // cut to 63, while 0 keys give 0 and not -1.
    const std::pair<int32_t, int32_t> cases[] = {{3, 2}, {1, 0}, {0, 0}, {64, 63}, {80, 63}};
    for (const auto& [keys, sliders] : cases) {
        FaceSkinCounts counts;
        counts.deform_keys = keys;
        EXPECT_EQ(face_slider_count(counts), sliders) << keys;
    }
}

TEST_F(FaceChoicesTest, AFaceKeyReadsBackAsTheChoicesThatMadeIt)
{
    use_skin(6, 4, 3, 2, 12);
    FaceChoices choices;
    choices.beard = 4;  // the last beard
    choices.hair = 2;
    choices.face_texture = 2;
    choices.hair_material = 3;  // wraps into the skin's two materials
    // Age and hair colour are whole 63rds and the deforms below are whole sevenths. These are the
    // steps checked to come back within 1e-6; values between them are not covered here.
    choices.age = 21.0f / 63.0f;
    choices.hair_colour = 50.0f / 63.0f;
    // The remainder runs from 0 to 7, so the deforms climb from 0 to 1 and start again at i = 8,
    // covering both ends of the range.
    for (int32_t i = 0; i < 12; ++i)
        choices.deforms[static_cast<size_t>(i)] = static_cast<float>(i % 8) / 7.0f;

    // The key also goes through its hex text, so the decoded choices depend on both conversions.
    // The assert stops the test if the text can't be read, as nothing after it would mean
    // anything.
    const resources::FaceKey key = encode_face_choices(choices, 0);
    resources::FaceKey from_text;
    ASSERT_TRUE(from_text.from_hex_string(key.to_hex_string()));
    EXPECT_EQ(from_text, key);

    const FaceChoices read = decode_face_choices(from_text, 0);
    EXPECT_EQ(read.beard, 4);
    EXPECT_EQ(read.hair, 2);
    EXPECT_EQ(read.face_texture, 2);
    // Material 3 in a skin of two comes back as 3 % 2 = 1.
    EXPECT_EQ(read.hair_material, 1);
    EXPECT_NEAR(read.age, choices.age, 1e-6f);
    EXPECT_NEAR(read.hair_colour, choices.hair_colour, 1e-6f);
    for (int32_t i = 0; i < 12; ++i)
        EXPECT_NEAR(read.deforms[static_cast<size_t>(i)], choices.deforms[static_cast<size_t>(i)], 1e-6f) << i;
    EXPECT_EQ(key.get_beard(), 3);  // stored as the beard's index + 1 in the key's own form
}

TEST_F(FaceChoicesTest, NoHairAndNoBeardAreKeptThroughTheKey)
{
    use_skin(6, 4, 3, 2, 4);
    FaceChoices choices;
    choices.beard = 0;
    choices.hair = 0;
    // Zero must stay apart from the first style, which is 1, on the way into the key and out
    // again.
    const FaceChoices read = decode_face_choices(encode_face_choices(choices, 0), 0);
    EXPECT_EQ(read.beard, 0);
    EXPECT_EQ(read.hair, 0);
}

TEST_F(FaceChoicesTest, RandomisingKeepsTheAgeAndAlwaysChoosesHairAndBeard)
{
    use_skin(4, 3, 5, 1, 10);
    // A fixed seed repeats the same draws on each run, so the set sizes checked at the end don't
    // vary by chance.
    core::crt_srand(7);
    std::set<int32_t> hairs, beards, faces;
    for (int32_t round = 0; round < 60; ++round) {
        // Fresh choices in each round keep one round's result from passing for the next one's.
        FaceChoices choices;
        choices.age = 0.8f;
        choices.deforms.fill(0.5f);
        randomize_face_choices(choices, 0);
        EXPECT_FLOAT_EQ(choices.age, 0.8f);
        EXPECT_GE(choices.hair, 1);
        EXPECT_LE(choices.hair, 4);
        EXPECT_GE(choices.beard, 1);
        EXPECT_LE(choices.beard, 3);
        hairs.insert(choices.hair);
        beards.insert(choices.beard);
        faces.insert(choices.face_texture);
        // One changed deform is enough, since a random draw may leave a single slider near where
        // it was.
        bool moved = false;
        for (float value : choices.deforms)
            moved = moved || value != 0.5f;
        EXPECT_TRUE(moved);
    }
    // With hairs held to 1 to 4 and beards to 1 to 3 above, full sets mean that each style came up
    // at least once, including the first and the last.
    EXPECT_EQ(hairs.size(), 4u);
    EXPECT_EQ(beards.size(), 3u);
    EXPECT_EQ(faces.size(), 5u);
}

TEST_F(FaceChoicesTest, RandomisingASkinOfOneStyleTakesThatStyle)
{
    // With one style of each kind there is a single possible result, so no seed is set.
    use_skin(1, 1, 1, 1, 3);
    FaceChoices choices;
    randomize_face_choices(choices, 0);
    EXPECT_EQ(choices.hair, 1);
    EXPECT_EQ(choices.beard, 1);
    EXPECT_EQ(choices.face_texture, 0);
}

TEST_F(FaceChoicesTest, ResetMakesEveryDeformNeutral)
{
    use_skin(1, 1, 1, 1, 5);
    FaceChoices choices;
    choices.deforms.fill(0.9f);
    reset_face_deforms(choices, 0);
    // The skin has 5 deform keys but the loop reads the whole array, so entries past the skin's
    // own sliders must be neutral too.
    for (float value : choices.deforms)
        EXPECT_FLOAT_EQ(value, kNeutralFaceValue);
}

}  // namespace zyn::windows
