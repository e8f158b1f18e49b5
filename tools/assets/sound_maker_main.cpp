// zyn_sound_maker: synthesises every sound and music file a module's
// sounds.txt and music.txt name, each in the format its extension asks for.
//   zyn_sound_maker <module folder>          writes them into its Sounds and music folders
//   zyn_sound_maker check <module folder>    compares the files there with what it would write
//
// A name the maker has no recipe for is an error: the module's lists and
// the recipes must agree.

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "sound_file_io.h"
#include "sound_recipes.h"

namespace {

// Decoded samples may differ by this much between two encodings of the same
// recipe (a last bit of the maths library, the encoder's rounding).
constexpr float kCheckTolerance = 1e-3f;

struct MadeFile {
    std::string path;  // where the module keeps it
    SoundFileFormat format;
    Samples samples;
};

// Makes what each listed file should hold; false (reported) when a name has no recipe or no format.
bool make_all(const std::string& module_folder, std::vector<MadeFile>& made)
{
    std::vector<ModuleSoundFile> files;
    std::string error;
    if (!read_module_sound_files(module_folder, files, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    bool ok = true;
    for (const ModuleSoundFile& file : files) {
        const SoundRecipe* recipe = find_sound_recipe(file.name);
        const std::optional<SoundFileFormat> format = sound_format_of(file.name);
        if (!recipe || !format) {
            std::fprintf(stderr, "%s/%s: %s\n", file.folder.c_str(), file.name.c_str(),
                         recipe ? "neither .wav nor .ogg" : "no recipe makes this file");
            ok = false;
            continue;
        }
        made.push_back({module_folder + "/" + file.folder + "/" + file.name, *format, recipe->make()});
    }
    return ok;
}

int write_all(const std::string& module_folder)
{
    std::vector<MadeFile> made;
    if (!make_all(module_folder, made))
        return 1;
    for (const MadeFile& file : made) {
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(file.path).parent_path(), ec);
        std::string error;
        if (!write_sound_file(file.path, file.samples, file.format, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    std::printf("%zu sound files written\n", made.size());
    return 0;
}

// How far apart two decodings are: the largest sample difference, or
// infinity when their shapes differ.
float difference(const DecodedSound& a, const DecodedSound& b)
{
    if (a.sample_rate != b.sample_rate || a.channels != b.channels || a.major_format != b.major_format ||
        a.samples.size() != b.samples.size())
        return INFINITY;
    float largest = 0.0f;
    for (size_t i = 0; i < a.samples.size(); ++i)
        largest = std::max(largest, std::fabs(a.samples[i] - b.samples[i]));
    return largest;
}

// Each file is written to a scratch folder and both decodings compared:
// Ogg streams carry a random serial number, so bytes cannot be.
int check_all(const std::string& module_folder)
{
    std::vector<MadeFile> made;
    if (!make_all(module_folder, made))
        return 1;
    std::string pattern = (std::filesystem::temp_directory_path() / "zyn_sound_maker_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    int differing = 0;
    for (const MadeFile& file : made) {
        const std::string scratch = pattern + "/" + std::filesystem::path(file.path).filename().string();
        std::string error;
        const std::optional<DecodedSound> shipped = read_sound_file(file.path);
        if (!write_sound_file(scratch, file.samples, file.format, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++differing;
            continue;
        }
        const std::optional<DecodedSound> expected = read_sound_file(scratch);
        const float apart = shipped && expected ? difference(*shipped, *expected) : INFINITY;
        if (!(apart <= kCheckTolerance)) {
            std::fprintf(stderr, "%s differs from what zyn_sound_maker makes\n", file.path.c_str());
            ++differing;
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    if (differing > 0)
        return 1;
    std::printf("%zu sound files match\n", made.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2)
        return write_all(argv[1]);
    if (argc == 3 && std::string(argv[1]) == "check")
        return check_all(argv[2]);
    std::fprintf(stderr, "usage: %s <module folder>\n       %s check <module folder>\n", argv[0], argv[0]);
    return 2;
}
