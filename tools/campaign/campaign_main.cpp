// zyn_campaign: the headless campaign runner. It starts the program as zyn2
// does on the headless window and device and the silent mixer (the battle
// runner's program start, battle_program.h), and once the module is loaded
// it starts a new campaign of the seed, lets the campaign's time run at
// 1/60 s a frame for the campaign hours asked, and prints the map events as
// they begin and end, then the calendar, every party and a digest of the
// end state. One seed gives one campaign. With --battle the main party
// rides at the bandits instead (for at most the hours given), and their
// encounter is fought as a mission through the game flow
// (campaign_battle.h). With --pictures the world map is drawn on the
// OpenGL device without a window into picture files every six campaign
// hours of the hours given (18 unless given; campaign_pictures.h). With
// --language-template the new campaign's language template is written into
// "new_language" of the current folder, plain (0) or with the untranslated
// texts marked (1), and no time runs.
//
//   zyn_campaign [--module <name>] [--seed <N>] [--hours <N>] [--battle] [--load <slot>] [--save <slot>]
//                [--pictures <folder>] [--language-template <0|1>]
//
// The module is the Sample unless named; the seed 1 and the hours 72 unless
// given; --hours 0 (not with --battle or --pictures) runs no time and
// reports the campaign as it starts or loads. --load goes on from the campaign of a savegame slot (0..99) of the
// module, --save writes the campaign into a slot at the end (campaign_savegame.h). The game folder is ZYN2_HOME's (else
// the executable's folder), as for zyn2.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle_program.h"
#include "campaign/language_template/language_template.h"
#include "campaign_battle.h"
#include "campaign_pictures.h"
#include "picture_folder.h"
#include "campaign_run.h"

namespace {

// A year of campaign time at most.
constexpr long long kMaxHours = 24LL * 360LL;
// Slots name "sg<tens><units>.sav".
constexpr long long kMaxSaveSlot = 99;

struct Options {
    std::string module = "Sample";
    zyn::tools::CampaignRunOptions run;
    bool battle = false;
    std::string pictures;  // the pictures' folder; empty: no pictures
    bool hours_given = false;
    int32_t language_template = -1;  // the template's mode; -1 none
};

int usage()
{
    std::fprintf(stderr, "usage: zyn_campaign [--module <name>] [--seed <N>] [--hours <N>] [--battle] [--load <slot>] "
                         "[--save <slot>] [--pictures <folder>] [--language-template <0|1>]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--battle") {
            options.battle = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const char* value = argv[++i];
        long long number = 0;
        if (word == "--module" && value[0] != '\0')
            options.module = value;
        else if (word == "--seed" && zyn::tools::parse_whole_number(value, 0, UINT32_MAX, number))
            options.run.seed = static_cast<uint32_t>(number);
        else if (word == "--hours" && zyn::tools::parse_whole_number(value, 0, kMaxHours, number)) {
            options.run.hours = static_cast<int32_t>(number);
            options.hours_given = true;
        } else if (word == "--pictures" && value[0] != '\0')
            options.pictures = value;
        else if (word == "--load" && zyn::tools::parse_whole_number(value, 0, kMaxSaveSlot, number))
            options.run.load_slot = static_cast<int32_t>(number);
        else if (word == "--save" && zyn::tools::parse_whole_number(value, 0, kMaxSaveSlot, number))
            options.run.save_slot = static_cast<int32_t>(number);
        else if (word == "--language-template" &&
                 zyn::tools::parse_whole_number(value, zyn::campaign::kLanguageTemplatePlain,
                                                zyn::campaign::kLanguageTemplateMarking, number))
            options.language_template = static_cast<int32_t>(number);
        else
            return false;
    }
    // The template is written from a new campaign, which runs no time.
    if (options.language_template >= 0)
        return !options.battle && options.pictures.empty() && !options.hours_given && options.run.load_slot < 0 &&
               options.run.save_slot < 0;
    // The battle's run and the pictures' start from a new campaign and save nothing.
    const bool new_campaign_only = options.battle || !options.pictures.empty();
    if (options.battle && !options.pictures.empty())
        return false;
    // A ride to the bandits and the pictures need campaign time to pass.
    if (new_campaign_only && options.hours_given && options.run.hours == 0)
        return false;
    return !new_campaign_only || (options.run.load_slot < 0 && options.run.save_slot < 0);
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    const bool pictures = !options.pictures.empty();
    if (pictures && !zyn::tools::prepare_pictures(options.pictures, "zyn_campaign"))
        return 1;
    return zyn::tools::run_battle_program(
        options.module,
        [&options] {
            if (!options.pictures.empty()) {
                zyn::tools::CampaignPictureOptions run{options.pictures, options.run.seed, 18};
                if (options.hours_given)
                    run.hours = options.run.hours;
                return zyn::tools::run_campaign_pictures(run);
            }
            if (options.language_template >= 0) {
                if (!zyn::tools::start_seeded_campaign(options.run.seed))
                    return false;
                if (!zyn::campaign::generate_language_template(options.language_template))
                    return false;
                std::printf("Language template (mode %d) written into %s\n", options.language_template,
                            zyn::campaign::kLanguageTemplateFolder);
                return true;
            }
            if (options.battle)
                return zyn::tools::run_campaign_battle({options.run.seed, options.run.hours});
            return zyn::tools::run_campaign(options.run);
        },
        pictures ? "egl" : "headless", "zyn_campaign");
}
