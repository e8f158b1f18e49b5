/*
 * Reads site records from text, computes their checksums and loads the scene-object files that
 * belong to them. A record goes through read_site or load_sites_file into a Site, whose id then
 * leads to a .sco file in the module's or the user's folder. Loading such a file fills the site's
 * objects and hands navigation and paint bytes to the caller's two streams; some tests pass the
 * paint on to the terrain generator. The folders, the module selection and the log are shared
 * through the fixture, so the tests clear the log before they count warnings. A site also
 * remembers that its path was resolved, and this must be reset when its id is changed by hand.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/files/current_module.h"
#include "core/files/little_endian.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/user/user_paths.h"
#include "scene/navigation/nav_mesh_blob.h"
#include "scene/scene_fixture.h"
#include "scene/sites/scene_object_file.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/ground_paint.h"
#include "scene/terrain/terrain_generator.h"
#include "script/interpreter/script_host.h"

namespace zyn::scene {

namespace {

// The first line holds id, name, flags, mesh, body, the minimum and maximum corners, the water
// level and the terrain code. Then come two passages, 4 and 5, three extra values and the outer
// terrain's name.
constexpr const char* kRecord = "scn_field Field_Of_Tests 256 mesh_field bo_field 0.5 -1 100.25 200 -0.75 "
                                "0x00000000364a321480019064000007770005432100012345\n"
                                " 2 4 5\n 3 10 -20 30\n outer_terrain_plain\n";

// The checksum covers the characters without the terminator. The inner call with a null buffer
// gives zlib's starting value.
uint32_t zlib_crc(const core::EngineString& text)
{
    return static_cast<uint32_t>(crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(text.c_str()),
                                       static_cast<uInt>(text.get_length())));
}

class SiteTest : public SceneTest {
protected:
    // Each call opens its own reader, so a record is read from the start of the given text into a
    // new Site.
    Site read_site(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        Site site;
        site.read(reader);
        return site;
    }

    // A scene-object file for the site id in the module's SceneObj folder.
    std::string write_module_sco(const char* id, const SceneObjectFile& file)
    {
        // The path is relative to the temporary home, where the fixture's module lives. An earlier
        // file for the same id is written over.
        std::vector<uint8_t> bytes;
        write_scene_object_file(file, bytes);
        return write_home_file(std::string("Modules/Test/SceneObj/") + id + ".sco", bytes);
    }
};

// The remaining fields keep their defaults; the frame is set because a record needs a valid
// placement.
SceneObjectRecord object(int32_t kind, int32_t id, const char* name)
{
    SceneObjectRecord record;
    record.kind = kind;
    record.kind_id = id;
    record.name = name;
    record.frame.set_identity();
    return record;
}

TEST_F(SiteTest, ARecordReadsEveryField)
{
    Site site = read_site(kRecord);
    // These two values are put in by hand so that the second read below has something to clear.
    site.entry_slots[5].values = {1, 2};
    site.record_crc = 77;
    EXPECT_EQ(site.id, "scn_field");
    EXPECT_EQ(site.name, "Field_Of_Tests");
    EXPECT_EQ(site.flags, kSiteGeneratedTerrain);
    EXPECT_EQ(site.mesh_name, "mesh_field");
    EXPECT_EQ(site.body_name, "bo_field");
    EXPECT_EQ(site.area_min_x, 0.5f);
    EXPECT_EQ(site.area_min_y, -1.0f);
    EXPECT_EQ(site.area_max_x, 100.25f);
    EXPECT_EQ(site.area_max_y, 200.0f);
    EXPECT_EQ(site.water_level, -0.75f);
    EXPECT_EQ(site.terrain_code, "0x00000000364a321480019064000007770005432100012345");
    EXPECT_EQ(site.extra_value_count, 3);
    EXPECT_EQ(site.extra_values[1], -20);
    EXPECT_EQ(site.outer_terrain, "outer_terrain_plain");

    // The same Site is read again from a new reader. Entry slots and the stored checksum belong to
    // the record read before, so they must not survive.
    core::TextFileReader reader;
    open_text(reader, kRecord);
    site.read(reader);
    EXPECT_TRUE(site.entry_slots[5].values.empty()) << "reading empties the entry slots";
    EXPECT_EQ(site.record_crc, 0u) << "and forgets the record's CRC";
}

TEST_F(SiteTest, OnlySixteenExtraValuesAreKept)
{
    // The values run from 100 to 119, so the last one kept, at index 15, is 115. The count of 20
    // follows the passage count of 0.
    std::string text = "scn_many many 0 none none 0 0 1 1 0 0x0 0 20";
    for (int i = 0; i < 20; ++i)
        text += " " + std::to_string(100 + i);
    const Site site = read_site(text + " outer_x\n");
    EXPECT_EQ(site.extra_value_count, 16);
    EXPECT_EQ(site.extra_values[15], 115);
    EXPECT_EQ(site.outer_terrain, "outer_x") << "the dropped values were read past";
    // A negative count is taken as 0.
    EXPECT_EQ(read_site("scn_none none 0 none none 0 0 1 1 0 0x0 0 -4 outer\n").extra_value_count, 0);
}

TEST_F(SiteTest, MoreThanSixteenPassagesEndTheProgram)
{
    // Seventeen is one more than the limit, and all the passages are present, so the count alone
    // causes the failure.
    std::string text = "scn_gates gates 0 none none 0 0 1 1 0 0x0 17";
    for (int i = 0; i < 17; ++i)
        text += " 1";
    text += " 0 outer\n";
    // The read ends the process, so it runs in a child whose exit code and message are compared.
    EXPECT_EXIT(read_site(text), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "Number of passages for site scn_gates exceeds 16.");
}

TEST_F(SiteTest, TheTextFormAndItsCrc)
{
    Site site = read_site(kRecord);
    // The text form is not the input text: floats have six decimals, the two passages are replaced
    // by a 0, and the lines break elsewhere.
    const core::EngineString text = site.get_text_form();
    EXPECT_EQ(text,
              "scn_field Field_Of_Tests 256 mesh_field bo_field 0.500000 -1.000000 100.250000 200.000000 -0.750000 "
              "0x00000000364a321480019064000007770005432100012345\n0\n3 10 -20 30\nouter_terrain_plain");
    EXPECT_EQ(site.get_record_crc(), zlib_crc(text));
    // Asking for the checksum also stores it in the record.
    EXPECT_EQ(site.record_crc, zlib_crc(text));

    const Site bare = read_site("scn_bare bare 0 none none 0 0 1 1 0 0x0 0 0 outer\n");
    const std::string bare_text = bare.get_text_form().c_str();
    EXPECT_EQ(bare_text.substr(bare_text.size() - 10), "\n0\n0\nouter") << "no extra values: two lines of 0";

    // Passages are not kept, so they never change the CRC.
    Site other = read_site(
        "scn_field Field_Of_Tests 256 mesh_field bo_field 0.5 -1 100.25 200 -0.75 "
        "0x00000000364a321480019064000007770005432100012345 5 1 2 3 4 5 3 10 -20 30 outer_terrain_plain\n");
    EXPECT_EQ(other.get_record_crc(), site.get_record_crc());
    other.water_level = -0.5f;
    // The stored checksum goes back to 0, the value a fresh read leaves, so that the new water
    // level enters the next one.
    other.record_crc = 0;
    EXPECT_NE(other.get_record_crc(), site.get_record_crc());
}

TEST_F(SiteTest, FloatsPrintInTheCLocaleWhateverTheProcessLocale)
{
    const Site site = read_site(kRecord);
    const core::EngineString expected = site.get_text_form();
    // The name is copied into a string because later setlocale calls may overwrite the buffer it
    // points to.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    bool switched = false;
    // The first locale that can be set ends the attempts, since the short circuit skips the later
    // calls.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8"})
        switched = switched || std::setlocale(LC_ALL, name) != nullptr;
    const core::EngineString text = site.get_text_form();
    // The locale belongs to the whole process, so it is restored before the skip or the comparison
    // can leave the test.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(text, expected);
}

TEST_F(SiteTest, TheSceneObjectFileIsFoundAndItsCrcKept)
{
    Site site = read_site(kRecord);
    // The path is settled even when no file is there; the checksum then stays 0.
    site.compute_sco_crc(false);
    EXPECT_TRUE(site.sco_path_resolved);
    EXPECT_EQ(site.sco_path, core::module_selection().module_path.concat_cstr("SceneObj\\scn_field.sco"));
    EXPECT_EQ(site.sco_crc, 0u) << "no file yet";

    SceneObjectFile file;
    file.objects.push_back(object(kSceneObjectProp, 0, "spr_empty"));
    std::vector<uint8_t> bytes;
    write_scene_object_file(file, bytes);
    write_module_sco("scn_field", file);
    // The argument says whether the user's folder may be used. With true it is looked at first,
    // and the module's file is used when nothing is found there.
    site.compute_sco_crc(true);
    EXPECT_EQ(site.sco_path, core::module_selection().module_path.concat_cstr("SceneObj\\scn_field.sco"))
        << "nothing in the user's folder: the module's file";
    const uint32_t module_crc = static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
    EXPECT_EQ(site.sco_crc, module_crc);

    // The module's name is set before the user path is asked for, and the test goes no further if
    // that path is empty.
    core::module_selection().current_module_name = "Test";
    const core::EngineString user_path = core::get_scene_obj_path(core::EngineString("scn_field.sco"));
    ASSERT_FALSE(user_path.empty());
    file.version = 2;
    bytes.clear();
    write_scene_object_file(file, bytes);
    // write_home_file takes a path relative to the home, so the home's path and the separator
    // after it are cut off.
    write_home_file(std::string(user_path.c_str()).substr(m_home.path().size() + 1), bytes);
    site.compute_sco_crc(true);
    EXPECT_EQ(site.sco_path, user_path) << "a downloaded map in the user's folder comes first";
    EXPECT_EQ(site.sco_crc, static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))));
    // With false the module's file is used again, although the user's copy still exists and was
    // chosen just before.
    site.compute_sco_crc(false);
    EXPECT_EQ(site.sco_crc, module_crc);
}

TEST_F(SiteTest, AnIdThatCannotNameAFileIsRefused)
{
    // The log is cleared so that the count below takes in only the ids of this loop.
    clear_log();
    for (const char* id :
         {"../scn_evil", "scn/evil", "scn\\evil", "c:evil", ".hidden", "tab\tid", "", "scn*", "what?", "a|b"}) {
        Site site;
        site.id = id;
        EXPECT_FALSE(is_safe_site_id(site.id)) << id;
        site.compute_sco_crc(true);
        EXPECT_TRUE(site.sco_path.empty()) << id;
        EXPECT_EQ(site.sco_crc, 0u);
        // The path counts as resolved although it is empty, so the refusal is remembered.
        EXPECT_TRUE(site.sco_path_resolved);
        // The same vector serves as both streams; its one byte must still be there after the
        // refused load.
        std::vector<uint8_t> nav = {1};
        EXPECT_FALSE(site.load_scene_objects(nav, nav));
        EXPECT_EQ(nav.size(), 1u);
    }
    // Ten ids give ten warnings, although each site is asked twice: the load after the checksum
    // does not warn again.
    EXPECT_EQ(count_logged("cannot name a file"), 10);
    // A dot inside an id is allowed; only the leading one in .hidden was refused.
    for (const char* id : {"scn_town_1", "Multi.Part-Name", "a"})
        EXPECT_TRUE(is_safe_site_id(core::EngineString(id))) << id;
}

TEST_F(SiteTest, SceneObjectsLoadWithTheirKindsResolvedByName)
{
    load_sample_records();
    SceneObjectFile file;
    file.version = 4;
    // The stored ids disagree with the names on purpose, to show which one wins. Records and names
    // may have moved since a file was saved, so the name is looked up first and the id serves
    // props only as a fallback.
    file.objects = {
        object(kSceneObjectProp, 9, "sample_crate"),     // no prefix, stale id
        object(kSceneObjectProp, 2, "spr_gone"),         // unknown, valid id: keeps it
        object(kSceneObjectProp, 40, "spr_gone"),        // unknown, invalid id: prop 0
        object(kSceneObjectItem, 6, "itm_hunting_bow"),  // the name wins over the id
        object(kSceneObjectItem, 3, "itm_gone"),         // unknown item: 0
        object(kSceneObjectFlora, 0, "sample_oak"),     object(kSceneObjectFlora, 2, "sample_oak"),
    };
    file.nav_mesh = {};
    write_module_sco("scn_objects", file);
    Site site;
    site.id = "scn_objects";
    // Both streams start with old bytes, so it can be seen whether loading emptied them or left
    // them alone.
    std::vector<uint8_t> nav = {9, 9};
    std::vector<uint8_t> paint = {7};
    ASSERT_TRUE(site.load_scene_objects(nav, paint));
    ASSERT_EQ(site.scene_objects.size(), 7u);
    struct Expected {
        int32_t id;
        const char* name;
        int32_t value;
    };
    // A prop found through its id takes that record's name: spr_gone with id 2 becomes
    // spr_sample_gate, and with id 40 it becomes spr_empty at 0. The unknown item also gets 0 but
    // keeps its own name. The first prop is found after spr_ is put before its name.
    const Expected expected[] = {
        {1, "spr_sample_crate", 100}, {2, "spr_sample_gate", 900}, {0, "spr_empty", 100},  {4, "itm_hunting_bow", 100},
        {0, "itm_gone", 100},         {2, "sample_oak", 100},      {2, "sample_oak", 100},
    };
    for (size_t i = 0; i < site.scene_objects.size(); ++i) {
        const SceneObjectRecord& record = site.scene_objects[i];
        EXPECT_EQ(record.kind_id, expected[i].id) << i;
        EXPECT_EQ(record.name, expected[i].name) << i;
        EXPECT_EQ(record.value, expected[i].value) << i;
        // The index is the object's place in the list, and a loaded object is not yet in use.
        EXPECT_EQ(record.index, static_cast<int32_t>(i));
        EXPECT_FALSE(record.in_use);
    }
    EXPECT_TRUE(nav.empty()) << "version 4: the navigation stream is emptied and filled";
    EXPECT_EQ(paint, std::vector<uint8_t>{7}) << "no paint in the file: the stream is left alone";
}

TEST_F(SiteTest, LoadingKeepsWhatAMissingOrDamagedFileWouldChange)
{
    Site site;
    site.id = "scn_missing";
    // An object and two streams are filled beforehand, to show that a failed load touches none of
    // them.
    site.scene_objects.push_back(object(kSceneObjectFlora, 0, "x"));
    std::vector<uint8_t> nav = {1};
    std::vector<uint8_t> paint = {2};
    EXPECT_FALSE(site.load_scene_objects(nav, paint));
    EXPECT_EQ(site.scene_objects.size(), 1u);
    EXPECT_EQ(nav.size(), 1u);

    site.id = "scn_damaged";
    // The site would otherwise keep the path it resolved for scn_missing, and the new id would
    // have no effect.
    site.sco_path_resolved = false;
    SceneObjectFile file;
    file.objects.push_back(object(kSceneObjectProp, 0, "spr_empty"));
    const std::string path = write_module_sco("scn_damaged", file);
    std::vector<uint8_t> bytes;
    write_scene_object_file(file, bytes);
    // Two bytes are cut from the end, so the object's record is incomplete and the whole file is
    // refused.
    bytes.resize(bytes.size() - 2);
    write_home_file("Modules/Test/SceneObj/scn_damaged.sco", bytes);
    clear_log();
    EXPECT_FALSE(site.load_scene_objects(nav, paint));
    EXPECT_EQ(site.scene_objects.size(), 1u);
    EXPECT_EQ(nav.size(), 1u);
    EXPECT_EQ(paint.size(), 1u);
    EXPECT_EQ(count_logged("of site scn_damaged is damaged"), 1);

    // A version-3 file leaves the navigation stream as it was.
    site.id = "scn_three";
    // The id changed again, so the path must be resolved again.
    site.sco_path_resolved = false;
    file.version = 3;
    write_module_sco("scn_three", file);
    EXPECT_TRUE(site.load_scene_objects(nav, paint));
    EXPECT_EQ(nav.size(), 1u);
    // The file's one prop has replaced the old object; had it been added, there would be two.
    EXPECT_EQ(site.scene_objects.size(), 1u);
}

TEST_F(SiteTest, AWrongGroundPaintMagicWarnsOnceAndKeepsTheObjects)
{
    SceneObjectFile file;
    file.version = 4;
    file.objects.push_back(object(kSceneObjectProp, 0, "spr_empty"));
    std::vector<uint8_t> bytes;
    write_scene_object_file(file, bytes);
    // The appended bytes stand where ground paint would start, but the first four are not its
    // magic.
    for (uint8_t b : {0x11, 0x22, 0x33, 0x44, 0x00, 0x00, 0x00, 0x00})
        bytes.push_back(b);
    write_home_file("Modules/Test/SceneObj/scn_bad_magic.sco", bytes);
    Site site;
    site.id = "scn_bad_magic";
    std::vector<uint8_t> nav = {1};
    std::vector<uint8_t> paint = {2};
    clear_log();
    EXPECT_TRUE(site.load_scene_objects(nav, paint));
    // The second load succeeds as well and does not repeat the warning. The list still has one
    // object, so loading replaces the objects each time.
    EXPECT_TRUE(site.load_scene_objects(nav, paint));
    EXPECT_EQ(count_logged("Invalid ground paint magic for site scn_bad_magic"), 1);
    EXPECT_EQ(site.scene_objects.size(), 1u);
    // A version 4 file without a navigation mesh empties the stream, while unusable paint leaves
    // its stream alone.
    EXPECT_TRUE(nav.empty());
    EXPECT_EQ(paint, std::vector<uint8_t>{2});
}

// A painted elevation carries into every height of the terrain, its height
// grid and the navigation mesh made over them: one that is not a finite
// height within the bound makes the file damaged, refused with its name and
// site, and the terrain is built from the generated ground alone.
TEST_F(SiteTest, AGroundPaintElevationThatIsNoHeightRefusesTheFile)
{
    load_sample_records();
    // The paint grid must have as many vertices per side as the terrain that kRecord's code
    // generates.
    constexpr int32_t kVertices = 51;  // the meadow code's terrain
    struct Case {
        const char* id;
        float elevation;
        bool loads;
    };
    // The values cover not a number, an infinity, a large finite height and one just past the
    // limit of 10000. The hill shows that ordinary paint is still accepted.
    const Case cases[] = {
        {"scn_paint_nan", std::numeric_limits<float>::quiet_NaN(), false},
        {"scn_paint_infinite", -std::numeric_limits<float>::infinity(), false},
        {"scn_paint_far", 1e30f, false},
        {"scn_paint_deep", -10000.5f, false},
        {"scn_paint_hill", 2.5f, true},
    };
    for (const Case& c : cases) {
        GroundPaint painted;
        painted.layer_count = kPaintLayerCount;
        painted.vertices_x = painted.vertices_y = kVertices;
        painted.layers[11].id = kElevationLayerId;
        painted.layers[11].name = "ground_elevation";
        painted.layers[12].id = kLevelingLayerId;
        painted.layers[12].name = "ground_leveling";
        painted.layers[11].data.assign(kVertices * kVertices, 0);
        // Values are stored by x and then y, so index 12 + 10 * 51 = 522 belongs to the vertex at
        // x 10, y 12. One bad value among 2601 must be enough to refuse the file.
        painted.layers[11].data[12 + 10 * kVertices] = core::float_bits(c.elevation);
        SceneObjectFile file;
        file.objects.push_back(object(kSceneObjectProp, 0, "spr_empty"));
        file.has_ground_paint = true;
        painted.write(file.ground_paint);
        write_module_sco(c.id, file);

        // The record supplies the terrain code; its id is replaced before the first load, so no
        // path has been resolved yet.
        Site site = read_site(kRecord);
        site.id = c.id;
        std::vector<uint8_t> nav;
        std::vector<uint8_t> paint_blob;
        clear_log();
        EXPECT_EQ(site.load_scene_objects(nav, paint_blob), c.loads) << c.id;
        // A refused file adds nothing to the paint stream, which is how the steps below know that
        // there is no paint.
        EXPECT_EQ(paint_blob.empty(), !c.loads) << c.id;
        if (!c.loads) {
            EXPECT_EQ(count_logged(std::string("Scene object file ") + site.sco_path.c_str() + " of site " + c.id +
                                   " is damaged (damaged ground paint"),
                      1)
                << c.id;
            EXPECT_EQ(count_logged("ground paint elevation not a finite height within 10000 m"), 1) << c.id;
        }

        GroundPaint paint;
        core::EngineString error;
        // An empty stream is not parsed, as there is nothing to read after a refusal.
        if (!paint_blob.empty()) {
            ASSERT_TRUE(paint.read(paint_blob.data(), paint_blob.size(), error)) << error.c_str();
        }
        TerrainGenerator generator;
        generator.code.parse(site.terrain_code);
        generator.site_name = site.id;
        RecordingScene scene;
        // The last argument is true when no paint was loaded, and the terrain then has to come
        // from the code alone.
        generator.generate(scene, &paint, paint_blob.empty());
        ASSERT_NE(scene.grid, nullptr);
        // The whole grid is checked, because one height that is not finite could spread to its
        // neighbours.
        for (int32_t x = 0; x < kVertices; ++x) {
            for (int32_t y = 0; y < kVertices; ++y)
                ASSERT_TRUE(std::isfinite(scene.grid->at(x, y).height)) << c.id << " at " << x << ", " << y;
        }
        // This is the vertex painted above. Its height is the base plus 2.5 for the hill, and just
        // the base for a refused file.
        const TerrainVertex& painted_vertex = generator.vertex(10, 12);
        EXPECT_EQ(painted_vertex.z, painted_vertex.base_height + (c.loads ? c.elevation : 0.0f)) << c.id;
    }
}

// scenes.txt is module text (or a server's, for a downloaded map): a corner
// or water level that is not a number within the bound would reach the scene
// grid and every position of a mission, so the reader keeps it within the
// bound and names the file, the site and the field.
TEST_F(SiteTest, CornersAndWaterLevelsThatAreNoCoordinatesAreKeptWithinTheBound)
{
    const std::string code = "0x00000000364a321480019064000007770005432100012345";
    // The text has a version line, the count 2 and two sites. Each site ends with no passages, no
    // extra values and an outer terrain named 0.
    const std::string text = "scenesfile version 1\n2\n"
                             "scn_wild Wild 256 none none nan -inf 1e30 200 NaN " +
                             code +
                             "\n 0\n 0\n 0\n"
                             "scn_tame Tame 256 none none -100000 0 100000 50.5 -0.5 " +
                             code + "\n 0\n 0\n 0\n";
    write_home_file("Modules/Test/scenes.txt", std::vector<uint8_t>(text.begin(), text.end()));
    clear_log();
    load_sites_file(core::module_selection().module_path);
    ASSERT_EQ(site_count(), 2);
    struct Case {
        const Site* site;
        float min_x, min_y, max_x, max_y, water;
    };
    // What is not a number becomes 0, and what is too large or infinite moves to the nearer bound.
    // The valid 200 between the bad fields stays, so one bad value does not spoil the fields after
    // it.
    const Case cases[] = {
        {find_site(0), 0.0f, -kMaxSiteCoordinate, kMaxSiteCoordinate, 200.0f, 0.0f},
        {find_site(1), -100000.0f, 0.0f, 100000.0f, 50.5f, -0.5f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.site->area_min_x, c.min_x) << c.site->id.c_str();
        EXPECT_EQ(c.site->area_min_y, c.min_y) << c.site->id.c_str();
        EXPECT_EQ(c.site->area_max_x, c.max_x) << c.site->id.c_str();
        EXPECT_EQ(c.site->area_max_y, c.max_y) << c.site->id.c_str();
        EXPECT_EQ(c.site->water_level, c.water) << c.site->id.c_str();
    }
    const std::string file = std::string(core::module_selection().module_path.c_str()) + "scenes.txt";
    for (const char* warning : {", site scn_wild: area min x nan is not a coordinate within 100000 m; 0 is used",
                                ", site scn_wild: area min y -inf is not a coordinate within 100000 m; -100000 is used",
                                ", site scn_wild: area max x 1e+30 is not a coordinate within 100000 m; 100000 is used",
                                ", site scn_wild: water level nan is not a coordinate within 100000 m; 0 is used"})
        EXPECT_EQ(count_logged("WARNING: " + file + warning), 1) << warning;
    // The four warnings all come from scn_wild. The corners of scn_tame at -100000 and 100000 lie
    // exactly on the bound and pass unchanged.
    EXPECT_EQ(count_logged("is not a coordinate"), 4) << "the bound itself is a coordinate";
    // Here -1 means that the text was not found: the corrected values, not the ones read, go into
    // the text form and its checksum.
    EXPECT_EQ(find_site(0)->get_text_form().find("nan"), -1);
}

TEST_F(SiteTest, EntrySlotsClearToTheirEmptyValue)
{
    Site site;
    // Both fields of the slot are changed first, so that clearing has to restore each of them.
    site.entry_slots[3].values = {4};
    site.entry_slots[3].value = 8;
    site.clear_entry_slots();
    EXPECT_TRUE(site.entry_slots[3].values.empty());
    // An empty slot holds -53453 and not 0, so code that tests for an empty slot must not compare
    // with zero.
    EXPECT_EQ(site.entry_slots[3].value, -53453);
}

// The Sample module's sites as module loading's campaign stage reads them,
// then a mission's use of them: the generated meadow with its scene objects,
// navigation mesh and ground paint.
TEST_F(SiteTest, TheSampleModuleSitesLoadAndTheMeadowGenerates)
{
    // The records come first because scene objects are matched to them by name when a site loads
    // its file.
    load_sample_records();
    core::module_selection().module_path = sample_module_path();
    load_sites_file(sample_module_path());
    ASSERT_EQ(site_count(), 3);
    EXPECT_EQ(script::script_record_counts().scenes, 3);
    EXPECT_EQ(find_site(3), nullptr);
    // The site for a downloaded map lies directly behind the last loaded one, but it is not
    // counted: find_site(3) gives null although a Site is stored there.
    EXPECT_EQ(&downloaded_map_site(), find_site(2) + 1);

    Site& meadow = *find_site(0);
    EXPECT_EQ(meadow.id, "scn_sample_meadow");
    EXPECT_EQ(meadow.flags & kSiteGeneratedTerrain, kSiteGeneratedTerrain);
    std::vector<uint8_t> nav;
    std::vector<uint8_t> paint_blob;
    // Both streams start empty here, and the checks below depend on this load having filled them.
    ASSERT_TRUE(meadow.load_scene_objects(nav, paint_blob));
    ASSERT_EQ(meadow.scene_objects.size(), 5u);
    EXPECT_EQ(meadow.scene_objects[1].name, "spr_sample_crate");
    EXPECT_EQ(meadow.scene_objects[1].kind_id, 1);
    EXPECT_EQ(meadow.scene_objects[4].kind_id, 1) << "sample_pine";
    core::EngineString error;
    // An empty block would also pass the check above, so this line is needed to prove that the
    // meadow has a mesh.
    EXPECT_TRUE(check_nav_mesh_blob(nav.data(), nav.size(), error));
    EXPECT_FALSE(nav.empty());

    GroundPaint paint;
    ASSERT_TRUE(paint.read(paint_blob.data(), paint_blob.size(), error)) << error.c_str();
    // The paint names its ground spec, and that name gives 10. Further down, the generator's layer
    // 4 must carry the same 10, so the number has passed through generation.
    EXPECT_EQ(paint.layers[0].id, 10) << "named path, the ground spec";
    TerrainGenerator generator;
    generator.code.parse(meadow.terrain_code);
    generator.site_name = meadow.id;
    RecordingScene scene;
    generator.generate(scene, &paint, false);
    // The vertices run from 0 to 50 on each side, so 25, 25 is the middle one.
    const TerrainVertex& centre = generator.vertex(25, 25);
    EXPECT_FLOAT_EQ(centre.z, centre.base_height + 2.5f) << "the painted mound";
    EXPECT_EQ(centre.tint, 0xFFF0D8B0u);
    EXPECT_EQ(generator.layers[4].ground_spec, 10);

    Site& village = *find_site(1);
    EXPECT_EQ(village.outer_terrain, "0");
    village.compute_sco_crc(false);
    EXPECT_NE(village.sco_crc, 0u);
    // One known byte is put in place of the meadow's mesh, so that an untouched stream can be told
    // from an emptied one.
    nav = {5};
    ASSERT_TRUE(village.load_scene_objects(nav, paint_blob));
    // The gate, three crates and the oak, then the walk's entry points 0 and 3.
    ASSERT_EQ(village.scene_objects.size(), 7u);
    for (size_t i = 5; i < 7; ++i) {
        EXPECT_EQ(village.scene_objects[i].kind, 1) << "an entry point";
        // The first variation value holds the entry point's number, here 0 and 3, so it does not
        // follow the order of the list.
        EXPECT_EQ(village.scene_objects[i].variation_1, i == 5 ? 0 : 3);
    }
    EXPECT_EQ(nav, std::vector<uint8_t>{5}) << "a version-3 file has no navigation block";
}

}  // namespace

}  // namespace zyn::scene
