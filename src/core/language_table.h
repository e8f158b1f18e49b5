#pragma once
// The language of the user-interface texts and their translation files.

#include "core/engine_string.h"

// Chooses the language of this run.
void select_language();
// Loads the language files found below base_path (empty: the program's own folder).
void load_language_files(const EngineString& base_path);
// The current language code (the name of its language folder, "en" ...); empty until one is selected.
const EngineString& current_language_code();
