#pragma once
// The game menus of a campaign run, shown in the program's menu window and
// answered as a player would: the menu opened through the window stack with
// the game flow deciding what follows, its text and offered options printed,
// and an option chosen by its text, whose consequences then run in the
// window's frame.

namespace zyn::tools {

// Opens the module's menu of that id; false when the module has none.
bool open_campaign_menu(const char* menu_id);
// Prints the menu window's menu: its id, its text and its offered options.
void print_campaign_menu();
// Chooses the offered option with this text and runs the window's frame;
// false when no offered option has it.
bool choose_campaign_menu_option(const char* text);

}  // namespace zyn::tools
