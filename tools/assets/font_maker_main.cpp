// zyn_font_maker: renders the game folder's UI font from a TrueType file.
//   zyn_font_maker <game folder> [font file]        writes Data/font_data.xml and Textures/ui_font.dds
//   zyn_font_maker check <game folder> [font file]  compares the files there with what it would write
// The font file defaults to Debian's DejaVu Sans.

#include <cstdio>
#include <string>

#include "font_maker.h"
#include "platform/fs/file_system.h"

namespace {

// Both commands get their bytes here, from the same code points and settings, so a check compares
// against exactly what a write with the same font would produce.
bool make(const char* font_file, MadeFont& made)
{
    std::string error;
    if (!make_ui_font(font_file, ui_font_code_points(), FontMakerSettings(), made, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return false;
    }
    return true;
}

int write_font(const std::string& game_folder, const char* font_file)
{
    MadeFont made;
    if (!make(font_file, made))
        return 1;
    // The pairs hold pointers into `made`, so neither file's bytes are copied. The first failure
    // ends the loop, so the description may already be on disk when the picture cannot be written.
    for (const auto& [relative, bytes] :
         {std::pair{kFontDescriptionPath, &made.description}, std::pair{kFontPicturePath, &made.picture}}) {
        const std::string target = zyn::platform::join_path(game_folder, relative);
        // The folder is the target up to its last slash, and it has to exist before the file can
        // be written.
        if (!zyn::platform::make_folders(target.substr(0, target.find_last_of('/'))) ||
            !zyn::platform::write_file(target, *bytes)) {
            std::fprintf(stderr, "cannot write %s\n", target.c_str());
            return 1;
        }
    }
    std::printf("%zu glyphs written\n", ui_font_code_points().size());
    return 0;
}

int check_font(const std::string& game_folder, const char* font_file)
{
    MadeFont made;
    if (!make(font_file, made))
        return 1;
    int failures = 0;
    for (const auto& [relative, bytes] :
         {std::pair{kFontDescriptionPath, &made.description}, std::pair{kFontPicturePath, &made.picture}}) {
        const std::optional<std::string> shipped = zyn::platform::read_file(
            zyn::platform::join_path(game_folder, relative));
        // A file that cannot be read counts as differing, and the loop carries on so that one run
        // reports both files.
        if (!shipped || *shipped != *bytes) {
            std::fprintf(stderr, "%s/%s differs from what zyn_font_maker writes\n", game_folder.c_str(), relative);
            ++failures;
        }
    }
    if (failures == 0)
        std::printf("the UI font matches\n");
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool check = argc >= 2 && std::string(argv[1]) == "check";
    const int first = check ? 2 : 1;
    // `first` is the index of the game folder, with at most one argument after it: "check game"
    // gives argc 3 and first 2, so 3 or 4 pass. "check" alone is taken as the command and ends in
    // the usage text with exit code 2, apart from the 1 of a failed run.
    if (argc < first + 1 || argc > first + 2) {
        std::fprintf(stderr, "usage: zyn_font_maker [check] <game folder> [font file]\n");
        return 2;
    }
    const char* font_file = argc == first + 2 ? argv[first + 1] : kDefaultFontFile;
    return check ? check_font(argv[first], font_file) : write_font(argv[first], font_file);
}
