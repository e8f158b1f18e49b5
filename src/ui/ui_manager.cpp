#include "ui/ui_manager.h"

#include "resources/render_view.h"

UiManager::UiManager() : m_ui_view(std::make_unique<RenderView>()) {}
UiManager::~UiManager() = default;

UiManager& ui_manager()
{
    static UiManager manager;
    return manager;
}

// Widgets, fonts, text input and the console's displays are not built yet:
// there is nothing to load, draw, type into or switch.
void UiManager::load_fonts() {}
void UiManager::init() {}
void UiManager::hand_character(int32_t character) { (void)character; }
void UiManager::update_input(float seconds) { (void)seconds; }
void UiManager::delete_fonts() {}
void UiManager::toggle_ping_samples() {}
void UiManager::set_ping_samples(bool on) { (void)on; }
void UiManager::toggle_mouse_position() {}
