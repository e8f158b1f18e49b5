#pragma once
// The game keys and their binding files.

void define_game_keys();
void load_game_keys();
