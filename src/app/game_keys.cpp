#include "app/game_keys.h"

// The game key table and its binding files are not built yet: no key is defined or loaded.
void define_game_keys() {}
void load_game_keys() {}
