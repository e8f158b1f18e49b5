/*
 * Creates, resets and destroys the campaign object and owns the global pointer through which the
 * rest of the program reaches it. The constructor fills the blocks that a reset leaves alone and
 * then calls reset for the other defaults. Binding to a save slot has to follow a reset, which
 * would put the slot back to -1. Factions and quests are looked up in the Game's own vectors,
 * while sites and troops come from the tables of the scene and the script machine.
 */
#include "campaign/game.h"

#include <algorithm>
#include <bit>

#include "campaign/dialogue/dialogue_state.h"
#include "core/files/current_module.h"
#include "core/tasks/game_clock.h"
#include "mission/hits/player_tallies.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/script_host.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {
// Sole owner of the running campaign; game() hands out a plain pointer that must not be deleted or
// kept past a replacement.
std::unique_ptr<Game> g_game;

// A weather sample as a new Game holds it, four floats each.
constexpr std::array<float, 4> kInitialWeatherSample = {0.0f, 0.5f, 0.0f, 0.0f};
// Four samples of four floats fill the first 16 of the block's 24 values; the last 8 stay 0 from
// their initialiser.
constexpr int32_t kInitialWeatherSampleCount = 4;
}  // namespace

Game::Game()
{
    for (int32_t i = 0; i < kGroupNameCount; ++i)
        group_names[static_cast<size_t>(i)] = core::EngineString::format("ui_group_%d", i + 1);
    for (int32_t sample = 0; sample < kInitialWeatherSampleCount; ++sample) {
        // The samples lie one after another: value 1 of sample 2 goes to index 2 x 4 + 1 = 9 and
        // is 0.5.
        for (size_t c = 0; c < kInitialWeatherSample.size(); ++c)
            map_weather_samples[static_cast<size_t>(sample) * kInitialWeatherSample.size() + c] =
                kInitialWeatherSample[c];
    }
    // The array holds integers, so the float's bit pattern is stored, 0x3F800000, and not the
    // number 1.
    misc_values[kMiscValueUnitIndex] = std::bit_cast<uint32_t>(1.0f);
    // Campaign hours count from the clock's zero until a new game or a load sets the stamp.
    campaign_timer.clock = core::kCampaignClock;
    campaign_timer.start = 0;
    // The player's kill counters are the new Game's: they count from nought.
    mission::player_tallies() = mission::PlayerTallies{};
    reset();
}

Game::~Game()
{
    // Without the flag the explicit release is skipped; the vectors still go with the object as
    // its members.
    if (owns_module_records)
        free_module_records();
}

// Can be run again on a used Game. Factions, quests, group names, soldier ids in stack_values, the
// campaign timer and the module's name and path are not touched, so whoever needs those fresh must
// set them separately.
void Game::reset()
{
    save_slot = -1;
    seed = 0;
    // One empty entry for each info page. A negative count is raised to 0 first, since cast to
    // size_t it would become an enormous size.
    info_page_notes.assign(static_cast<size_t>(std::max(script::script_record_counts().info_pages, 0)),
                           script::StringSlots());
    save_name.clear();
    is_special_start = 0;
    main_party = 0;
    second_party = 1;
    map_flags = MapFollow{};
    map_camera_target = core::Vec3(0.0f, 0.0f, 0.0f);
    player_troop = 0;
    paused = 0;
    reveal_map = 0;
    mission_hud_flag = 0;
    pending_menu_result = 0;
    pending_menu_id = -1;
    save_anytime = 1;
    character_option = 1;
    menu_window_text.clear();
    screen_stack.clear();
    parties.reset();
    map_events.clear();
    armour_view_flag = 0;
    encounter_party_a = kNoEncounterParty;
    encounter_party_b = kNoEncounterParty;
    encounter_kind = 0;
    encounter_active = 0;
    default_prisoner_price = kDefaultPrisonerPrice;
    show_gold_changes = 1;
    script_scale = 1.0f;
    pending_meeting_map = 0;
    pending_meeting_other = 0;
    pending_meeting_args = {-1, -1, 0};
    request_troop = 0;
    quick_battle_flag = 0;
    map_tracks.clear();
    timer.init(core::kCampaignClock);
    disembark_timer.init(core::kCampaignClock);
    map_speed_mode = kMapSpeedWhileMoving;
    notice_text.clear();
    notice_title.clear();
    notice_pending = 0;
    map_zoom = 1.0f;
    // Rest runs while this is above 0, so a negative value means that no rest is under way.
    rest_hours = -10.0f;
    rest_option_a = 0;
    rest_option_b = 0;
    rest_speed = 0;
    spawn_radius = 3.0f;
    script_range_min = 0;
    script_range_max = 100;
    inventory_flags = 0;
    window_state = -1;
    conversation_troop = -1;
    dialogue_state().clear_conversation();
    entry_list_site = 0;
    merchandise_quality = 1.0f;
    request_site = -1;
    request_value = 0;
    request_template = 0;
    request_extra = 0;
    note_kind = -1;
    note_entry = -1;
    battle_flags = {};
    hour_count = 0;
    day_count = 0;
    week_count = 0;
    month_count = 0;
    year_count = 0;
    cloudiness = 0.5f;
    haze = 0.5f;
    difficulty_hours = 100.0f;
    difficulty_average = 0.0f;
    // Starts the interval that the next fold of the difficulty average is weighted by.
    reset_seconds = core::get_app_clock_seconds();
    log_text.clear();
    step_hours = 0.0f;
    map_window_values = MapWindowValues{};
    trigger_context = -1;
    overlay_value = -1;
    dialogue_values = DialogueValues{};
    for (core::EngineString& line : dialogue_texts)
        line.clear();
    dialogue_flag = 0;
    note_stamp = 0;
    question_answer = -1;
    option_tooltip.clear();
    network_state = nullptr;
}

// Stores the module's name and path as they are selected at this moment; a later change of
// selection does not reach the Game.
void Game::bind_slot(int32_t slot, bool special)
{
    save_slot = slot;
    is_special_start = special ? 1 : 0;
    module_name = core::module_selection().current_module_name;
    module_path = core::module_selection().module_path;
    player_troop = 0;
    second_troop = 1;
    main_party = 0;
    map_flags = MapFollow{};
    camp_party = 2;
    // The player's kill counters live with the mission that raises them.
    mission::player_tallies() = mission::PlayerTallies{};
}

// Pointers obtained earlier from find_faction or find_quest are invalid after this.
void Game::free_module_records()
{
    owns_module_records = 0;
    factions.clear();
    quests.clear();
    info_page_notes.clear();
}

Faction* Game::find_faction(int32_t index)
{
    // The pointer leads into the vector, so it holds only until the vector is resized or emptied.
    return index >= 0 && index < faction_count() ? &factions[static_cast<size_t>(index)] : nullptr;
}

Quest* Game::find_quest(int32_t index)
{
    return index >= 0 && index < quest_count() ? &quests[static_cast<size_t>(index)] : nullptr;
}

// These records are not the Game's own, which is why const methods can hand out pointers that
// allow changes.
scene::Site* Game::find_site(int32_t index) const { return scene::find_site(index); }
script::Troop* Game::find_troop(int32_t index) const { return script::find_troop(index); }
int32_t Game::site_count() const { return scene::site_count(); }
int32_t Game::troop_count() const { return script::troop_count(); }

Game* game() { return g_game.get(); }
// The previous Game, if there is one, is destroyed here, after the pointer already names the new
// one. Passing null ends the campaign.
void set_game(std::unique_ptr<Game> game) { g_game = std::move(game); }

// The holder has no state of its own; it works on the same global pointer as game() and
// set_game().
GameHolder& game_holder()
{
    static GameHolder holder;
    return holder;
}

bool GameHolder::has_game() const { return g_game != nullptr; }
// The pointer is null before the destructor runs, so code called from there gets null from game().
// Calling this without a Game does nothing.
void GameHolder::destroy_game() { g_game.reset(); }

}  // namespace zyn::campaign
