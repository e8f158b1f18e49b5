#include "ui/ui_manager.h"

UiManager& ui_manager()
{
    static UiManager manager;
    return manager;
}

// Widgets, fonts and text input are not built yet: there is nothing to load,
// draw or type into.
void UiManager::load_fonts() {}
void UiManager::init() {}
void UiManager::hand_character(int32_t character) { (void)character; }
void UiManager::update_input(float seconds) { (void)seconds; }
void UiManager::delete_fonts() {}
