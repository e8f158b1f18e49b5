#pragma once
// GameStartingWindow (WindowId::game_starter, root "loading"): builds a game
// stage by stage, one stage a frame so that the screen is drawn between the
// slow steps, then opens the window its mode calls for. Whoever opens it
// first calls WindowStack::prepare_game_starter (mode, next window, save
// slot) and, for a savegame, sets `savegame_path`. A start takes eight
// frames: seven stage frames and the frame that opens the next window.
//
// Modes: 0 a new campaign, 1 a savegame's campaign, 2 a custom battle,
// 3 the tutorial, 4 a multiplayer game, 5 the main-menu scene, 6 a
// multiplayer campaign.

#include <cstdint>
#include <memory>

#include "campaign/savegame/save_game_header.h"
#include "core/text/engine_string.h"
#include "ui/window_stack/game_window.h"

namespace zyn::core {
class BinaryFileReader;
}
namespace zyn::ui {
class ScreenRoot;
class WidgetContainer;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

enum class GameStartMode : int32_t {
    new_campaign = 0,
    savegame = 1,
    custom_battle = 2,
    tutorial = 3,
    multiplayer = 4,
    main_menu_scene = 5,
    multiplayer_campaign = 6,
};

class GameStartingWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRootName = "loading";
    static constexpr int32_t kStageCount = 7;

    GameStartingWindow();
    ~GameStartingWindow() override;

    void create() override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    void update(float seconds) override;

    // Runs the stage numbered `load_step` and sets the status text to the
    // next stage's; true once every stage has run (and on every call after).
    bool run_stage();

    // Opens the window for a start of that mode (the main menu, the save
    // and load window, the escape menu); a savegame start names its file.
    static void open(GameStartMode start_mode, int32_t slot, int32_t after,
                     const core::EngineString& path = core::EngineString());

    int32_t load_step = 0;
    int32_t save_slot = 0;
    core::EngineString savegame_path;
    campaign::SaveGameHeader header;
    ui::ScreenRoot* root = nullptr;
    ui::Widget* status_text = nullptr;
    ui::Widget* hint_text = nullptr;
    ui::Widget* logo = nullptr;

private:
    [[nodiscard]] GameStartMode start_mode() const { return static_cast<GameStartMode>(mode); }
    [[nodiscard]] bool builds_world_map() const;
    void build_widgets();
    void show_hint(ui::WidgetContainer& parent);
    bool open_savegame();
    bool read_savegame_state();
    void open_next_window();
    void update_join();
    // A savegame that cannot be read ends the start: the menu opens again.
    void abandon_start(const char* reason);

    std::unique_ptr<core::BinaryFileReader> m_savegame_reader;  // stages 0 to 3 of a savegame start
    bool m_abandoned = false;
    bool m_joining = false;  // a server named at start-up is being joined (no server browser)
};

// The hint the loading screen shows: "ui_hint", " #", n + 1, ": " and the
// text of "hint_<n + 1>"; n is drawn by `draw` (below `count`) when there
// are two hints or more, else 0. Empty without hints.
[[nodiscard]] core::EngineString loading_hint_text(int32_t count, int32_t (*draw)());

}  // namespace zyn::windows
