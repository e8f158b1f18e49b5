#pragma once
// LoadingWindow: the first game window. Every frame update advances the
// module load machine by one step, which is one stage, one module.ini line
// or one texture, and shows the progress; when loading ends it opens the
// main menu, or the window that joins the server named on the command line.
// Frame pacing is switched off while it loads.
//
// The stages run in the order of LoadStage; the four campaign stages run
// only with [General] bMainMenuScene. With n lines and t textures (each
// counted as at least 1) loading ends in update n + t + 10, or n + t + 6
// without the campaign stages.

#include <cstdint>

#include "ui/window_stack/game_window.h"
#include "windows/loading/module_ini.h"

namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

enum class LoadStage : int32_t {
    start = 0,
    game_variables = 1,  // game variables and module_config.ini
    module_ini = 2,      // module.ini, line by line
    music = 3,
    textures = 4,     // one texture a step
    engine_data = 5,  // the engine's data files
    module_data = 6,  // the module's data files
    create_game = 7,  // the campaign game (with bMainMenuScene)
    campaign_data = 8,
    new_game = 9,  // a new game and the world map
    game_flow = 10,
    done = 11,
};

class LoadingWindow final : public ui::GameWindow {
public:
    static constexpr const char* kRegistryName = "starting";
    static constexpr float kProgressStages = 7.0f;  // the bar is full from the campaign stages on

    void create() override;
    void close() override;
    [[nodiscard]] bool is_top_level() const override { return true; }
    void update(float seconds) override;

    // One step of the machine; sets the progress text. True when loading has
    // finished, and on every call after that.
    bool module_load_step();

    [[nodiscard]] LoadStage stage() const { return m_stage; }
    [[nodiscard]] int32_t part() const { return m_part; }
    [[nodiscard]] int32_t parts() const { return m_parts; }
    [[nodiscard]] float progress() const;  // stage plus the finished share of an item-wise stage
    [[nodiscard]] uint32_t start_time() const { return m_start_time; }

private:
    void build_widgets();
    bool step_module_ini();
    bool step_textures();
    void finish_step(const char* text_key, LoadStage next_stage);

    ModuleIni m_module_ini;
    ui::Widget* m_screen_root = nullptr;
    ui::Widget* m_progress_text = nullptr;
    ui::Widget* m_progress_bar = nullptr;
    ui::Widget* m_logo = nullptr;
    LoadStage m_stage = LoadStage::start;
    int32_t m_part = 0;         // next item of an item-wise stage; -1 before it counted its items
    int32_t m_parts = 1;        // items of that stage; 1 otherwise
    uint32_t m_start_time = 0;  // milliseconds at open; after close the elapsed milliseconds
    double m_saved_min_frame_time = 0.0;
    bool m_saved_force_vsync = false;
};

}  // namespace zyn::windows
