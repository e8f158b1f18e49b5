/*
 * Feeds short flora and skybox texts to their readers and checks the resulting tables field by
 * field. The values are chosen so that a field skipped or read twice shifts the ones after it and
 * shows up as a wrong value. Truncated texts are run separately as death tests, because the
 * readers end the process when the text runs out.
 */
#include <gtest/gtest.h>

#include "core/files/text_file_reader.h"
#include "script/record_fixture.h"
#include "script/records/flora_kind.h"
#include "script/records/skybox.h"

namespace zyn::script {

namespace {

class FloraKindTest : public RecordTest {
protected:
    void read_flora(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        read_flora_kinds(reader);
    }
};

// The records keep the names they read; the resources library looks them up
// (tests/resources/files/record_lookups_test.cpp).
TEST_F(FloraKindTest, ReadsKindsVariationsAndTheirOptionalFields)
{
    // The flags of pine are 71303168, which is 0x4400000: the bits 0x400000 and 0x4000000
    // together. The other two kinds have flags 0 and stop after their variations.
    read_flora("3\n"
               "bush 0 2 bush_a 0 bush_b bo_SpeedTree\n"
               "pine 71303168 1 pine bo_pine pine_far pine_billboard 0.5 1.5\n"
               "oak 0 1 oak bo_oak\n");
    ASSERT_EQ(flora_kinds().size(), 3u);

    const FloraKind& bush = flora_kinds()[0];
    EXPECT_EQ(bush.id, "bush");
    ASSERT_EQ(bush.variations.size(), 2u);
    EXPECT_FLOAT_EQ(bush.extra_a, -1.0f) << "no flag 0x4000000";
    EXPECT_FLOAT_EQ(bush.extra_b, -1.0f);
    // The "0" stays as plain text in the record.
    EXPECT_EQ(bush.variations[0]->body_name, "0");
    EXPECT_EQ(bush.variations[1]->mesh_name, "bush_b");
    EXPECT_EQ(bush.variations[1]->body_name, "bo_SpeedTree");
    for (const auto& variation : bush.variations) {
        EXPECT_EQ(variation->mesh, nullptr) << "nothing is looked up while reading";
        EXPECT_EQ(variation->body, nullptr);
        EXPECT_EQ(variation->body_shape, nullptr);
        // This is the largest float, the usual starting minimum of an empty box, since any point
        // then lowers it.
        EXPECT_FLOAT_EQ(variation->box_min.x, 3.4028235e38f) << "no mesh box yet";
    }

    const FloraKind& pine = flora_kinds()[1];
    EXPECT_EQ(pine.flags, 0x400000u | 0x4000000u);
    ASSERT_EQ(pine.variation_count, 1);
    const FloraVariation& tree = *pine.variations[0];
    EXPECT_EQ(tree.mesh_name, "pine");
    EXPECT_EQ(tree.body_name, "bo_pine");
    EXPECT_FLOAT_EQ(pine.extra_a, 0.5f) << "the two extra names were read past";
    EXPECT_FLOAT_EQ(pine.extra_b, 1.5f);
    // oak follows the record with extra fields, so its names are right only if the reader used up
    // exactly those fields and no more.
    EXPECT_EQ(flora_kinds()[2].variations[0]->body_name, "bo_oak");
}

TEST_F(FloraKindTest, SkyboxesReadEveryFieldInFileOrder)
{
    core::TextFileReader reader;
    // The three 9s stand between the light and the ambient colour and are kept nowhere. 4291611852
    // is 0xFFCCCCCC, too large for a signed 32-bit number, while the second record's -1 must
    // become 0xFFFFFFFF.
    open_text(reader, "2\nsky_a 48 1 2 3 sky_a_hdr 0.1 0.2 0.3 9 9 9 0.4 0.5 0.6 0.7 4291611852\n"
                      "sky_b 0 0 0 0 none 0 0 0 0 0 0 0 0 0 0 -1\n");
    read_skyboxes(reader);
    ASSERT_EQ(skyboxes().size(), 2u);
    const Skybox& sky = skyboxes()[0];
    EXPECT_EQ(sky.mesh_name, "sky_a");
    EXPECT_EQ(sky.flags, 48);
    EXPECT_EQ(sky.values_a, (std::array<float, 3>{1, 2, 3}));
    EXPECT_EQ(sky.second_name, "sky_a_hdr");
    EXPECT_EQ(sky.light_color, (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(sky.ambient_color, (std::array<float, 3>{0.4f, 0.5f, 0.6f})) << "three values dropped before it";
    EXPECT_FLOAT_EQ(sky.value_b, 0.7f);
    EXPECT_EQ(sky.packed_color, 0xFFCCCCCCu);
    EXPECT_EQ(skyboxes()[1].packed_color, 0xFFFFFFFFu);
}

TEST_F(FloraKindTest, TruncatedFilesEndInTheReadersError)
{
    // The threadsafe style runs the test program again for each death check, so the child does not
    // inherit a half-copied set of threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* text;
        void (*read)(core::TextFileReader&);
    };
    // The first text promises three variations and gives two, the second stops among the extra
    // fields, and the third lacks only the final packed colour.
    const Case cases[] = {
        {"1\nbush 0 3 a 0 b 0\n", &read_flora_kinds},
        {"1\npine 67108864 1 a 0 0.5\n", &read_flora_kinds},
        {"1\nsky 0 1 2 3 x 1 1 1 0 0 0 1 1 1 0.5\n", &read_skyboxes},
    };
    for (const Case& c : cases) {
        core::TextFileReader reader;
        open_text(reader, c.text);
        EXPECT_EXIT(c.read(reader), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                    "Unexpected End of File while reading file")
            << c.text;
    }
}

}  // namespace

}  // namespace zyn::script
