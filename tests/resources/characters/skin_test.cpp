// Skins: the skins.txt record with its refusals, the Sample module's skin,
// the half head's mirror, heads built for a face with hair and beard that
// follow the morphs, hair colour ramps and face-key constraints.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "config/campaign_settings.h"
#include "core/random/crt_random.h"
#include "core/files/text_file_reader.h"
#include "resources/resource_fixture.h"
#include "resources/characters/face_params.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/animation/skeleton.h"
#include "resources/characters/skin.h"
#include "script/loading/module_file_frame.h"
#include "support/file_text.h"
#include "support/source_dir.h"
#include "support/settings_guard.h"

namespace zyn::resources {

namespace {

bool near(const core::Vec3& a, const core::Vec3& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

// The Sample module's skin resources loaded, and skins read from a text; the
// global skins are put back afterwards.
class SkinTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_saved.swap(face_params().skins);
        m_saved_count = face_params().skin_count;
        m_saved_rand = core::crt_rand_state();
        const std::string description = test_support::read_file_text(
            test_support::source_dir() + "/tools/game_resources/Modules/Sample/Resource/sample_skins.txt");
        ASSERT_FALSE(description.empty());
        ASSERT_TRUE(read_brf(brf_bytes(description), "sample_skins.brf"));
        // The default material is there, so no once-per-process fallback warning is spent here.
        ASSERT_TRUE(read_brf(brf_bytes("material default\nend\n"), "default.brf"));
        manager->bind_mesh_materials();
        manager->sort_meshes();
    }
    void TearDown() override
    {
        clear_head_cache();  // cached heads share this test's meshes
        core::crt_set_rand_state(m_saved_rand);
        face_params().skins.swap(m_saved);
        face_params().skin_count = m_saved_count;
        face_params().reset_face();
        ResourceTest::TearDown();
    }

    void load_skins_text(const std::string& text)
    {
        const std::string path = write_file("skins.txt", text);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
        script::read_file_header(reader);
        load_skins(reader);
    }
    void load_sample_skins()
    {
        load_skins_text(test_support::read_file_text(test_support::source_dir() + "/game/Modules/Sample/skins.txt"));
    }
    static Skin& skin() { return *face_params().skins.at(0); }

private:
    std::vector<std::unique_ptr<Skin>> m_saved;
    int32_t m_saved_count = 0;
    uint32_t m_saved_rand = 0;
};

// One skin as the Sample's, with the lists after the face keys given.
std::string skin_text(const std::string& face_textures, const std::string& voices, const std::string& constraints)
{
    return "skins_file version 1\n1\nodd_skin 0\nbody_man calf_l hand_L skin_head\n"
           "2\nfk_chin 10 0 -1.0 1.0 Chin\nfk_cheek 20 0 0.0 1.0 Cheek\n"
           "1 hair_short\n1 beard_full\n2 hair_brown hair_black\n1 beard_brown\n" +
           face_textures + "\n" + voices + "\nskel_human 1.0 0 0\n" + constraints + "\n";
}

}  // namespace

TEST(SkinNamesTest, RightSideNamesReplaceTheLastCharacter)
{
    struct Case {
        const char* left;
        const char* right;
    };
    for (const Case& c : {Case{"calf_l", "calf_r"}, Case{"calf_t", "calf_R"}, Case{"hand_L", "hand_R"}, Case{"", ""}})
        EXPECT_STREQ(right_side_mesh_name(core::EngineString(c.left)).c_str(), c.right) << c.left;
}

TEST_F(SkinTest, TheSampleSkinReadsWithItsMeshesKeysAndTextures)
{
    load_sample_skins();
    ASSERT_EQ(face_params().skin_count, 1);
    const Skin& s = skin();
    EXPECT_STREQ(s.name.c_str(), "man");
    EXPECT_STREQ(s.right_calf->name.c_str(), "calf_r");
    EXPECT_STREQ(s.right_hand->name.c_str(), "hand_R");
    EXPECT_GT(s.right_hand->lod_count, 0);
    EXPECT_EQ(s.head->lod_count, 2);
    ASSERT_EQ(s.face_keys.size(), 3u);
    EXPECT_STREQ(s.face_keys[0].text.c_str(), "Chin Length");
    EXPECT_STREQ(s.face_keys[2].text.c_str(), "Whole Head");
    // Offsets are the key frames minus the rest: the chin point rises, the cheek widens.
    ASSERT_EQ(s.face_keys[0].offsets.size(), 4u);
    EXPECT_TRUE(near(s.face_keys[0].offsets[2], {0, 0, 0.1f}));
    EXPECT_TRUE(near(s.face_keys[0].offsets[3], {0, 0, 0}));
    EXPECT_TRUE(near(s.face_keys[1].offsets[3], {0.05f, 0, 0}));
    // Hair positions bind to the nearest head position, the left one by its mirror.
    ASSERT_EQ(s.hair_bindings.size(), 1u);
    const MeshBinding& hair = s.hair_bindings[0].meshes.at(0);
    EXPECT_EQ(hair.position_counts[0], 3);
    EXPECT_EQ(hair.head_positions[0], (std::vector<int32_t>{3, 2, 1}));
    EXPECT_FALSE(s.beards.at(0).accessory);
    // 0xFFE0C0A0: alpha stays full, colours squared.
    const FaceTexture& face = s.face_textures.at(0);
    EXPECT_EQ(face.color, 0xFFC59164u);
    EXPECT_STREQ(face.material->name.c_str(), "face_young");
    EXPECT_STREQ(face.lod_material->name.c_str(), "face_young.LOD");
    EXPECT_EQ(face.allowed_hair_textures, (std::vector<int32_t>{1}));
    EXPECT_EQ(face.ramp_size, 3);
    ASSERT_NE(s.skeleton, nullptr);
    EXPECT_EQ(s.skeleton->bones.size(), 20u);
    EXPECT_EQ(s.constraints.size(), 1u);
    EXPECT_EQ(s.voices[0], -1);  // no sounds are loaded here
    // The face after loading.
    EXPECT_EQ(face_params().hair, -1);
    EXPECT_FLOAT_EQ(face_params().age, 0.3f);
    EXPECT_FLOAT_EQ(face_params().morphs[0], 0.5f);
}

TEST_F(SkinTest, BadVoicesAndConstraintTermsAreRefusedNamingTheSkin)
{
    load_skins_text(skin_text("1 face_young 4294967295 0 2 4278190080 4294967295", "3 9 snd_a -1 snd_b 7 snd_c",
                              "3  0.5 -1 1 1.0 2  0.5 1 1 1.0 -2  0.2 -1 2 1.0 0 0.5 -1"));
    const Skin& s = skin();
    EXPECT_EQ(logged_containing("skin 'odd_skin': voice type 9 is outside 0..7"), 1);
    EXPECT_EQ(logged_containing("skin 'odd_skin': voice type -1 is outside 0..7"), 1);
    EXPECT_EQ(s.voices[7], -1);
    EXPECT_EQ(logged_containing("skin 'odd_skin': constraint 0 names face key 2 of 2"), 1);
    EXPECT_EQ(logged_containing("skin 'odd_skin': constraint 1 names face key -2 of 2"), 1);
    ASSERT_EQ(s.constraints.size(), 1u);  // only the third, whose -1 term means none
    EXPECT_EQ(s.constraints[0].terms.size(), 2u);
}

TEST_F(SkinTest, ASkinWithoutFaceTexturesTakesTheDefaultAndBuildsAHead)
{
    load_skins_text(skin_text("0", "0", "0"));
    Skin& s = skin();
    EXPECT_EQ(logged_containing("skin 'odd_skin' has no face textures"), 1);
    ASSERT_EQ(s.face_textures.size(), 1u);
    face_params().face_texture = 5;
    std::unique_ptr<MetaMesh> head;
    face_params().build_head_meshes(&head, nullptr, nullptr);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->get_mesh(0, 0)->material, s.face_textures[0].material);
}

TEST_F(SkinTest, TheMirroredHeadKeepsTheCentreLineSingle)
{
    load_sample_skins();
    std::unique_ptr<MetaMesh> head;
    face_params().morphs.fill(0.5f);
    face_params().build_head_meshes(&head, nullptr, nullptr);
    ASSERT_TRUE(head);
    const Mesh& m = *head->get_mesh(0, 0);
    // Positions 2 and 3 get twins; 0 (x = 0) and 1 (x = 0.0005) do not.
    ASSERT_EQ(m.get_positions().size(), 6u);
    EXPECT_NEAR(m.get_positions()[4].rest.x, -m.get_positions()[2].rest.x, 1e-6f);
    EXPECT_NEAR(m.get_positions()[5].rest.x, -m.get_positions()[3].rest.x, 1e-6f);
    // Vertex 1 lies on the centre with u 0.6: its twin (the first appended)
    // keeps the position with u flipped; vertices 2 and 3 twin onto the new positions.
    const std::vector<MeshVertex>& vertices = m.get_vertices();
    ASSERT_EQ(vertices.size(), 7u);
    EXPECT_EQ(vertices[4].position_index, 1);
    EXPECT_NEAR(vertices[4].uv[0], 0.4f, 1e-6f);
    EXPECT_EQ(vertices[5].position_index, 4);
    EXPECT_NEAR(vertices[5].uv[0], 0.2f, 1e-6f);
    EXPECT_EQ(vertices[6].position_index, 5);
    // Twin faces of the twin vertices in reversed winding; vertex 0 stands for itself.
    ASSERT_EQ(m.get_faces().size(), 4u);
    const MeshFace twin = m.get_faces()[2];
    EXPECT_EQ(twin.vertices[0], 0);
    EXPECT_EQ(twin.vertices[1], 6);
    EXPECT_EQ(twin.vertices[2], 5);
    EXPECT_EQ(m.material->name, core::EngineString("face_young"));
    EXPECT_EQ(head->get_mesh(1, 0)->material->name, core::EngineString("face_young.LOD"));
}

TEST_F(SkinTest, CentreVerticesLoseTheirSidewaysNormal)
{
    load_sample_skins();
    std::unique_ptr<Mesh> half = manager->find_mesh(core::EngineString("skin_head"))->create_copy();
    mirror_half_mesh(*half, false);
    // Vertex 1's position has x = 0.0005: no twin position, a normal without x.
    EXPECT_EQ(half->positions.size(), 6u);
    EXPECT_TRUE(near(half->vertices[1].normal, {0, 1, 0}));
    EXPECT_TRUE(near(half->vertices[1].current_normal, {0, 1, 0}));
    // Without flipping, the centre twin keeps its u.
    EXPECT_NEAR(half->vertices[4].uv[0], 0.6f, 1e-6f);
    EXPECT_TRUE(near(half->vertices[5].normal, {-1, 0, 0}));
}

TEST_F(SkinTest, HairAndBeardFollowTheMorphedHead)
{
    load_sample_skins();
    FaceParams& params = face_params();
    params.morphs.fill(0.0f);
    params.morphs[0] = 1.0f;  // chin weight -1 + 2 x 1 = 1
    params.morphs[1] = 1.0f;  // cheek weight 0 + 1 x 1 = 1
    // build_head_meshes shows the last key whole: the head as it is, which moves nothing.
    params.hair = 0;
    params.beard = 0;
    params.hair_texture = 0;  // the face texture allows hair texture 1 only
    params.hair_color = 1.0f;
    params.age = 0.5f;
    std::unique_ptr<MetaMesh> head, hair, beard;
    params.build_head_meshes(&head, &hair, &beard);
    ASSERT_TRUE(head && hair && beard);

    const std::vector<MeshPosition>& head_points = head->get_mesh(0, 0)->get_positions();
    EXPECT_TRUE(near(head_points[2].rest, {0.1f, 0, 1.8f}));
    EXPECT_TRUE(near(head_points[3].rest, {0.15f, 0.1f, 1.5f}));
    EXPECT_TRUE(near(head_points[5].rest, {-0.15f, 0.1f, 1.5f}));

    // The left hair point moves with the mirrored cheek, the right one with the chin.
    const Mesh& hair_mesh = *hair->get_mesh(0, 0);
    EXPECT_TRUE(near(hair_mesh.get_positions()[0].rest, {-0.15f, 0.1f, 1.5f}));
    EXPECT_TRUE(near(hair_mesh.get_positions()[1].rest, {0.1f, 0, 1.8f}));
    EXPECT_TRUE(near(hair_mesh.get_positions()[2].rest, {0, 0.2f, 1.8f}));
    EXPECT_STREQ(hair_mesh.material->name.c_str(), "hair_black");  // the allowed list's entry
    // Ramp of three colours at hair colour 1.0: x = 1.98, between grey and white.
    EXPECT_EQ(hair_mesh.color, 0xFFFDFDFDu);
    EXPECT_EQ(hair_mesh.color2, (63u << 24) | 0xFFFFFFu);
    EXPECT_EQ(head->get_mesh(0, 0)->get_vertices()[0].color >> 24, 63u);

    const Mesh& beard_mesh = *beard->get_mesh(0, 0);
    EXPECT_EQ(beard_mesh.get_positions().size(), 5u);  // mirrored, the centre point single
    EXPECT_TRUE(near(beard_mesh.get_positions()[1].rest, {0.1f, 0, 1.8f}));
    EXPECT_STREQ(beard_mesh.material->name.c_str(), "beard_brown");
}

TEST(FaceTextureTest, HairColourWalksTheRamp)
{
    FaceTexture texture;
    texture.ramp_size = 3;
    texture.ramp[0] = {0, 0, 0, 1};
    texture.ramp[1] = {0.5f, 0.25f, 0, 1};
    texture.ramp[2] = {1, 1, 1, 1};
    struct Case {
        float value;
        uint32_t argb;
    };
    for (const Case& c :
         {Case{0.0f, 0xFF000000u}, Case{0.5f, 0xFF804000u}, Case{1.0f, 0xFFFDFCFAu}, Case{0.25f, 0xFF402000u}})
        EXPECT_EQ(texture.hair_color(c.value), c.argb) << c.value;
}

TEST(FaceKeyConstraintTest, AConstraintMovesTheValuesUntilItHolds)
{
    Skin skin;
    skin.constraints.push_back({0.5f, -1, {{1.0f, 0}}});
    skin.constraints.push_back({0.6f, 1, {{1.0f, 1}, {1.0f, 2}, {0.0f, -1}}});
    float values[3] = {0.2f, 0.5f, 0.5f};
    skin.apply_face_key_constraints(values, 3);
    EXPECT_FLOAT_EQ(values[0], 0.5f);
    // Two terms share the excess of 0.4.
    EXPECT_NEAR(values[1], 0.3f, 1e-6f);
    EXPECT_NEAR(values[2], 0.3f, 1e-6f);
}

namespace {

// Positions of a head's first mesh, to tell faces apart.
std::vector<float> head_shape(const std::array<std::unique_ptr<MetaMesh>, 3>& out)
{
    std::vector<float> shape;
    for (const MeshPosition& p : out[0]->get_mesh(0, 0)->get_positions()) {
        shape.push_back(p.rest.x);
        shape.push_back(p.rest.z);
    }
    return shape;
}

}  // namespace

TEST_F(SkinTest, TheLowVariationCacheSharesHeadsBySeedWithTwoSkins)
{
    // The Sample's skin twice.
    std::string text = test_support::read_file_text(test_support::source_dir() + "/game/Modules/Sample/skins.txt");
    const size_t body = text.find("\n1\n") + 3;
    text = text.substr(0, body - 2) + "2\n" + text.substr(body) + text.substr(body);
    load_skins_text(text);
    ASSERT_EQ(face_params().skin_count, 2);
    test_support::SettingsGuard<config::settings::FaceGeneratorSettings> guard(config::settings::face_generator);
    config::settings::face_generator.bUseLowVariationCache = true;
    clear_head_cache();

    FaceKey low;
    FaceKey high;
    high.set_morph(0, 1.0f);
    high.set_hair(0);
    low.set_hair(0);
    std::array<std::unique_ptr<MetaMesh>, 3> first, second, other;
    // Seeds 5 and 21 share the cache slot (seed & 15) of skin 1.
    build_agent_head(1, 5, first, low, high, false, true);
    build_agent_head(1, 21, second, low, high, false, true);
    ASSERT_TRUE(first[0] && second[0]);
    EXPECT_EQ(head_shape(first), head_shape(second));
    EXPECT_NE(first[0].get(), second[0].get());  // each agent gets its own copy
    EXPECT_FALSE(first[1]);                      // no beard asked for
    // Equal keys are no random face: the cache is not used.
    build_agent_head(1, 5, other, low, low, true, false);
    EXPECT_FALSE(other[2]);
    EXPECT_NE(head_shape(other), head_shape(first));

    // With the face generator on top every seed builds its own face.
    face_generator_on_top() = true;
    std::vector<std::vector<float>> shapes;
    for (const int32_t seed : {5, 21, 37}) {
        build_agent_head(1, seed, other, low, high, false, false);
        shapes.push_back(head_shape(other));
    }
    face_generator_on_top() = false;
    EXPECT_TRUE(shapes[0] != shapes[1] || shapes[1] != shapes[2]);
}

TEST_F(SkinTest, FaceKeysBeyondTheSixtyThirdNeverMoveTheHead)
{
    // 63 keys that move nothing (weight 0), then a 64th whose weight is 1 whatever its value.
    std::string keys = "64\n";
    for (int32_t i = 0; i < 63; ++i)
        keys += "fk_" + std::to_string(i) + " 10 0 0.0 0.0 Still\n";
    keys += "fk_last 10 0 1.0 1.0 Beyond\n";
    load_skins_text("skins_file version 1\n1\nmany_keys 0\nbody_man calf_l hand_L skin_head\n" + keys +
                    "0 0 0 0 1 face_young 4294967295 0 2 4278190080 4294967295 0 skel_human 1.0 0 0 0\n");
    ASSERT_EQ(skin().face_keys.size(), 64u);
    std::unique_ptr<MetaMesh> head;
    face_params().build_head_meshes(&head, nullptr, nullptr);
    ASSERT_TRUE(head);
    EXPECT_TRUE(near(head->get_mesh(0, 0)->get_positions()[2].rest, {0.1f, 0, 1.7f}));
}

namespace {

// The Sample's skin with a hair whose vertex animation has a key at time 1
// (the hair's shape under a helmet: 0.5 higher) and a second face texture.
constexpr const char* kKeyedHairMesh = "mesh hair_keyed\n"
                                       "  flags 0x20000\n"
                                       "  material hair_brown\n"
                                       "  position -0.1 0.1 1.5\n"
                                       "  position 0.1 0 1.7\n"
                                       "  position 0 0.2 1.8\n"
                                       "  vertex 0 0xFFFFFFFF 0 0 1 0 0\n"
                                       "  vertex 1 0xFFFFFFFF 0 0 1 1 0\n"
                                       "  vertex 2 0xFFFFFFFF 0 0 1 0.5 1\n"
                                       "  face 0 1 2\n"
                                       "  key 0\n"
                                       "  key_position -0.1 0.1 1.5\n"
                                       "  key_position 0.1 0 1.7\n"
                                       "  key_position 0 0.2 1.8\n"
                                       "  key_normal 0 0 1\n  key_normal 0 0 1\n  key_normal 0 0 1\n"
                                       "  key 1\n"
                                       "  key_position -0.1 0.1 2.0\n"
                                       "  key_position 0.1 0 2.2\n"
                                       "  key_position 0 0.2 2.3\n"
                                       "  key_normal 0 0 1\n  key_normal 0 0 1\n  key_normal 0 0 1\n"
                                       "end\n";

std::string keyed_hair_skins()
{
    std::string text = test_support::read_file_text(test_support::source_dir() + "/game/Modules/Sample/skins.txt");
    text.replace(text.find("hair_short"), std::strlen("hair_short"), "hair_keyed");
    const std::string textures = "1\nface_young";
    text.replace(text.find(textures), textures.size(), "2\nface_old 4286611584 0 2 4278190080 4294967295\nface_young");
    return text;
}

std::vector<float> heights(const MetaMesh& mesh)
{
    std::vector<float> z;
    for (const MeshPosition& p : mesh.get_mesh(0, 0)->get_positions())
        z.push_back(p.rest.z);
    return z;
}

}  // namespace

// The head builder's out tag is the colour of the face texture the face
// chose, on the direct and the cached way; the flag gives the hair its
// covered shape.
TEST_F(SkinTest, AnAgentHeadTellsItsFaceTextureColourAndCoversItsHairOnRequest)
{
    ASSERT_TRUE(read_brf(brf_bytes(kKeyedHairMesh), "keyed_hair.brf"));
    manager->sort_meshes();
    load_skins_text(keyed_hair_skins());
    ASSERT_EQ(skin().face_textures.size(), 2u);
    const uint32_t young = skin().face_textures[1].color;
    ASSERT_NE(young, skin().face_textures[0].color);

    FaceKey low;
    low.set_hair(0);
    low.set_face_texture(1);
    FaceKey high = low;
    high.set_morph(0, 1.0f);
    struct Case {
        const char* what;
        int32_t seed;
        const FaceKey* key_2;
        bool cache;
    };
    const Case cases[] = {
        {"the first key's face", -1, &low, false},
        {"a random face", 5, &high, false},
        {"a cached random face", 5, &high, true},
    };
    for (const Case& c : cases) {
        test_support::SettingsGuard<config::settings::FaceGeneratorSettings> guard(config::settings::face_generator);
        config::settings::face_generator.bUseLowVariationCache = c.cache;
        if (c.cache) {
            // The cache serves modules of exactly two skins.
            face_params().skins.push_back(std::make_unique<Skin>());
            face_params().skin_count = 2;
        }
        std::array<std::unique_ptr<MetaMesh>, 3> plain, covered;
        uint32_t tag = 0;
        // Both heads from the same cache seeds, so that only the helmet tells them apart.
        const uint32_t sequence = core::crt_rand_state();
        clear_head_cache();
        build_agent_head(0, c.seed, plain, low, *c.key_2, false, false, &tag, false);
        EXPECT_EQ(tag, young) << c.what;
        tag = 0;
        core::crt_set_rand_state(sequence);
        clear_head_cache();
        build_agent_head(0, c.seed, covered, low, *c.key_2, false, false, &tag, true);
        EXPECT_EQ(tag, young) << c.what;
        ASSERT_TRUE(plain[2] && covered[2]) << c.what;
        // The cached way hands out copies of the slot's hair, which must keep its covered shape.
        const std::vector<float> bare = heights(*plain[2]);
        const std::vector<float> under = heights(*covered[2]);
        ASSERT_EQ(bare.size(), under.size()) << c.what;
        for (size_t i = 0; i < bare.size(); ++i)
            EXPECT_NEAR(under[i] - bare[i], 0.5f, 1e-4f) << c.what << ", position " << i;
        if (c.cache) {
            face_params().skins.pop_back();
            face_params().skin_count = 1;
        }
    }
}

}  // namespace zyn::resources
