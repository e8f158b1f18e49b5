// zyn_sco: scene-object files (".sco") from the command line.
//   zyn_sco dump <file.sco>            prints the header, the objects, the
//                                      navigation block and the ground paint
//   zyn_sco sample <SceneObj folder>   writes the Sample module's files
//   zyn_sco check-sample <folder>      exits 1 unless the folder holds exactly
//                                      what `sample` writes
// The Sample module's scene-object files are made by this program, so the
// bytes in game/ always match the writer; the check keeps them in step.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/files/binary_file_writer.h"
#include "core/files/little_endian.h"
#include "core/text/engine_string.h"
#include "scene/navigation/nav_mesh_blob.h"
#include "scene/sites/scene_object_file.h"
#include "scene/terrain/ground_paint.h"

namespace {

constexpr int32_t kEntryPointMarker = 1;  // a scene object of this kind is an entry point, numbered by variation 1

struct SampleFile {
    const char* name;
    zyn::scene::SceneObjectFile (*make)();
};

// (side_x, side_y): the unit side axis, turning the object about z; literals
// rather than cos and sin, so the bytes do not depend on the maths library.
zyn::scene::SceneObjectRecord make_object(int32_t kind, int32_t kind_id, const char* name, float x, float y, float z,
                                          float side_x = 1.0f, float side_y = 0.0f)
{
    zyn::scene::SceneObjectRecord record;
    record.kind = kind;
    record.kind_id = kind_id;
    record.name = name;
    record.frame.set_identity();
    record.frame.s = {side_x, side_y, 0.0f, 0.0f};
    record.frame.f = {-side_y, side_x, 0.0f, 0.0f};
    record.frame.origin = {x, y, z, 0.0f};
    return record;
}

// Two quads side by side, 0.25 above flat ground: six vertices, seven edges.
std::vector<uint8_t> make_sample_nav_mesh()
{
    zyn::core::BinaryFileWriter w;
    const float points[6][2] = {{40, 40}, {50, 40}, {60, 40}, {40, 50}, {50, 50}, {60, 50}};
    w.write_int(6);
    for (const auto& p : points) {
        w.write_float(p[0]);
        w.write_float(p[1]);
        w.write_float(0.25f);
    }
    const int32_t edges[7][2] = {{0, 1}, {1, 2}, {3, 4}, {4, 5}, {0, 3}, {1, 4}, {2, 5}};
    w.write_int(7);
    for (const auto& e : edges) {
        w.write_int(0);
        w.write_int(e[0]);
        w.write_int(e[1]);
        w.write_int(0);
        w.write_int(0);
    }
    const int32_t faces[2][8] = {{0, 1, 4, 3, 0, 5, 2, 4}, {1, 2, 5, 4, 1, 6, 3, 5}};
    w.write_int(2);
    for (const auto& f : faces) {
        w.write_int(4);
        for (int32_t value : f)
            w.write_int(value);
        w.write_int(0);
    }
    const zyn::core::EngineString& bytes = w.get_buffer();
    return {reinterpret_cast<const uint8_t*>(bytes.c_str()),
            reinterpret_cast<const uint8_t*>(bytes.c_str()) + bytes.get_length()};
}

// The generated meadow's paint: 51 x 51 vertices (50 cells of 2 m), a raised
// mound, a path of the "path" ground and a warm tint around the mound.
std::vector<uint8_t> make_sample_paint()
{
    zyn::scene::GroundPaint paint;
    paint.vertices_x = 51;
    paint.vertices_y = 51;
    paint.layer_count = zyn::scene::kPaintLayerCount;
    paint.elevation_layer = zyn::scene::kPaintLayerCount - 2;
    paint.leveling_layer = zyn::scene::kPaintLayerCount - 1;
    for (int32_t i = 0; i < zyn::scene::kPaintLayerCount - 2; ++i)
        paint.layers[static_cast<size_t>(i)].name = "none";
    paint.layers[0].name = "path";
    paint.layers[0].id = 10;
    paint.layers[11].name = "ground_elevation";
    paint.layers[11].id = zyn::scene::kElevationLayerId;
    paint.layers[12].name = "ground_leveling";
    paint.layers[12].id = zyn::scene::kLevelingLayerId;
    const size_t total = 51 * 51;
    paint.layers[0].data.assign(total, 0);
    paint.layers[11].data.assign(total, 0);
    paint.layers[12].data.assign(total, 0xFFFFFFFFu);
    for (int32_t x = 0; x < 51; ++x) {
        for (int32_t y = 0; y < 51; ++y) {
            const size_t i = static_cast<size_t>(y + x * 51);
            const float d = std::sqrt(static_cast<float>((x - 25) * (x - 25) + (y - 25) * (y - 25)));
            if (d < 8.0f) {
                paint.layers[11].data[i] = zyn::core::float_bits(2.5f * (1.0f - d / 8.0f));
                paint.layers[12].data[i] = 0xFFF0D8B0u;
            }
            if (y == 12 || y == 13)
                paint.layers[0].data[i] = zyn::core::float_bits(static_cast<float>(200 + x % 50) / 255.0f);
        }
    }
    std::vector<uint8_t> blob;
    paint.write(blob);
    return blob;
}

zyn::scene::SceneObjectFile make_meadow()
{
    zyn::scene::SceneObjectFile file;
    file.version = 4;
    file.objects.push_back(make_object(zyn::scene::kSceneObjectProp, 1, "spr_sample_crate", 30.0f, 40.0f, 0.0f));
    // Without its prefix and with a stale id: resolved by name as spr_sample_crate.
    file.objects.push_back(
        make_object(zyn::scene::kSceneObjectProp, 7, "sample_crate", 31.5f, 40.0f, 0.0f, 0.921061f, 0.389418f));
    file.objects.push_back(
        make_object(zyn::scene::kSceneObjectProp, 2, "spr_sample_gate", 50.0f, 20.0f, 0.0f, 0.0f, 1.0f));
    file.objects.push_back(make_object(zyn::scene::kSceneObjectItem, 6, "itm_round_shield", 32.0f, 42.0f, 0.1f));
    zyn::scene::SceneObjectRecord pine = make_object(zyn::scene::kSceneObjectFlora, 1, "sample_pine", 70.0f, 75.0f,
                                                     0.0f);
    pine.scale = {1.2f, 1.2f, 1.4f};
    pine.variation_1 = 1;
    file.objects.push_back(pine);
    file.nav_mesh = make_sample_nav_mesh();
    file.has_ground_paint = true;
    file.ground_paint = make_sample_paint();
    return file;
}

// The village of sample_village.brf's interior mesh: the walk's two entry
// points, 0 south of the gate facing north into the village and 3 on the
// square facing the gate, its places running west along the row.
zyn::scene::SceneObjectFile make_village()
{
    zyn::scene::SceneObjectFile file;
    file.version = 3;
    file.objects.push_back(make_object(zyn::scene::kSceneObjectProp, 2, "spr_sample_gate", 0.0f, -12.0f, 0.0f));
    for (int32_t i = 0; i < 3; ++i)
        file.objects.push_back(make_object(zyn::scene::kSceneObjectProp, 1, "spr_sample_crate",
                                           4.0f + 1.6f * static_cast<float>(i), 3.0f, 0.0f));
    file.objects.push_back(make_object(zyn::scene::kSceneObjectFlora, 2, "sample_oak", -10.0f, 6.0f, 0.0f));
    zyn::scene::SceneObjectRecord walker = make_object(kEntryPointMarker, 0, "entry", 0.0f, -20.0f, 0.0f);
    walker.variation_1 = 0;
    file.objects.push_back(walker);
    zyn::scene::SceneObjectRecord villagers = make_object(kEntryPointMarker, 0, "entry", 0.0f, 9.0f, 0.0f, -1.0f, 0.0f);
    villagers.variation_1 = 3;
    file.objects.push_back(villagers);
    return file;
}

// The field battle's two armies: entry point 0 faces north across the
// generated ground towards entry point 1, which faces south, 60 m away.
zyn::scene::SceneObjectFile make_battlefield()
{
    zyn::scene::SceneObjectFile file;
    file.version = 3;
    for (int32_t entry = 0; entry < 2; ++entry) {
        const float side = entry == 0 ? 1.0f : -1.0f;
        zyn::scene::SceneObjectRecord marker = make_object(kEntryPointMarker, 0, "entry",
                                                           94.0f + 12.0f * static_cast<float>(entry),
                                                           entry == 0 ? 70.0f : 130.0f, 0.0f, side, 0.0f);
        marker.variation_1 = entry;
        file.objects.push_back(marker);
    }
    return file;
}

const SampleFile kSampleFiles[] = {
    {"scn_sample_meadow.sco", &make_meadow},
    {"scn_sample_village.sco", &make_village},
    {"scn_sample_battlefield.sco", &make_battlefield},
};

std::vector<uint8_t> read_bytes(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int dump(const std::string& path)
{
    bool ok = false;
    const std::vector<uint8_t> bytes = read_bytes(path, ok);
    if (!ok) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return 1;
    }
    zyn::scene::SceneObjectFile file;
    const zyn::scene::SceneObjectParse parse = zyn::scene::parse_scene_object_file(bytes.data(), bytes.size(), file);
    if (!parse.ok) {
        std::printf("%s: damaged: %s\n", path.c_str(), parse.error.c_str());
        return 1;
    }
    std::printf("%s: version %d, %zu objects\n", path.c_str(), file.version, file.objects.size());
    for (const zyn::scene::SceneObjectRecord& r : file.objects) {
        std::printf("  kind %d id %d %-24s at (%g, %g, %g) variations %d %d scale (%g, %g, %g)\n", r.kind, r.kind_id,
                    r.name.c_str(), r.frame.origin.x, r.frame.origin.y, r.frame.origin.z, r.variation_1, r.variation_2,
                    r.scale.x, r.scale.y, r.scale.z);
    }
    std::printf("  navigation block: %zu bytes\n", file.nav_mesh.size());
    if (parse.bad_paint_magic)
        std::printf("  ground paint: wrong magic, ignored\n");
    if (file.has_ground_paint) {
        zyn::scene::GroundPaint paint;
        zyn::core::EngineString error;
        if (paint.read(file.ground_paint.data(), file.ground_paint.size(), error)) {
            std::printf("  ground paint: %d layers over %d x %d vertices\n", paint.layer_count, paint.vertices_x,
                        paint.vertices_y);
            for (int32_t i = 0; i < paint.layer_count; ++i) {
                const zyn::scene::PaintLayer& layer = paint.layers[static_cast<size_t>(i)];
                std::printf("    %2d id %6d %-18s %s\n", i, layer.id, layer.name.c_str(),
                            layer.has_data() ? "data" : "no data");
            }
        }
    }
    return 0;
}

int write_or_check_sample(const std::string& folder, bool check)
{
    int status = 0;
    for (const SampleFile& sample : kSampleFiles) {
        std::vector<uint8_t> bytes;
        zyn::scene::write_scene_object_file(sample.make(), bytes);
        const std::string path = folder + "/" + sample.name;
        if (check) {
            bool ok = false;
            if (read_bytes(path, ok) != bytes || !ok) {
                std::fprintf(stderr, "%s differs from what zyn_sco sample writes\n", path.c_str());
                status = 1;
            }
            continue;
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "dump") == 0)
        return dump(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "sample") == 0)
        return write_or_check_sample(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "check-sample") == 0)
        return write_or_check_sample(argv[2], true);
    std::fprintf(stderr,
                 "usage: zyn_sco dump <file.sco> | sample <SceneObj folder> | check-sample <SceneObj folder>\n");
    return 2;
}
