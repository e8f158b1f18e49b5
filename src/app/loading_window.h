#pragma once
// LoadingWindow: the first game window. Every frame update advances the
// module load machine by one step, which is one stage, one module.ini line
// or one texture, and shows the progress; when loading ends it opens the
// main menu, or the window that joins the server named on the command line.
// Frame pacing is switched off while it loads.
//
// Stages: 0 start; 1 game variables and module_config.ini; 2 module.ini,
// line by line; 3 music; 4 textures, one by one; 5 the engine's data files;
// 6 the module's data files; with [General] bMainMenuScene also 7 the
// campaign game, 8 its data, 9 a new game and the world map, 10 the game
// flow; 11 done. With n lines and t textures (each counted as at least 1)
// loading ends in update n + t + 10, or n + t + 6 without the scene stages.

#include <cstdint>

#include "app/game_window.h"

class Widget;

class LoadingWindow final : public GameWindow {
public:
    static constexpr int32_t kRegistrySlot = 2;
    static constexpr const char* kRegistryName = "starting";
    static constexpr int32_t kGameStarterWindow = 3;
    static constexpr int32_t kMainMenuWindow = 4;
    static constexpr int32_t kDoneStage = 11;
    static constexpr float kProgressStages = 7.0f;  // the bar is full from stage 7 on

    void open() override;
    void close() override;
    void update(float seconds) override;

    // One step of the machine; sets the progress text. True when loading has
    // finished, and on every call after that.
    bool module_load_step();

    [[nodiscard]] int32_t stage() const { return m_stage; }
    [[nodiscard]] int32_t part() const { return m_part; }
    [[nodiscard]] int32_t parts() const { return m_parts; }
    [[nodiscard]] float progress() const;  // stage plus the finished share of an item-wise stage
    [[nodiscard]] uint32_t start_time() const { return m_start_time; }

private:
    void build_widgets();
    bool step_module_ini();
    bool step_textures();
    void finish_step(const char* text_key, int32_t next_stage);

    Widget* m_screen_root = nullptr;
    Widget* m_progress_text = nullptr;
    Widget* m_progress_bar = nullptr;
    Widget* m_logo = nullptr;
    int32_t m_stage = 0;   // 0..11
    int32_t m_part = 0;    // next item of an item-wise stage; -1 before it counted its items
    int32_t m_parts = 1;   // items of that stage; 1 otherwise
    uint32_t m_start_time = 0;  // milliseconds at open; after close the elapsed milliseconds
    double m_saved_min_frame_time = 0.0;
    bool m_saved_force_vsync = false;
};
