#pragma once
// The language of the user-interface texts and their translation files.

#include "core/engine_string.h"

// Chooses the language of this run.
void select_language();
// Loads the language files found below base_path (empty: the program's own folder).
void load_language_files(const EngineString& base_path);

// The text of a key in the current language. The table is not built yet, so
// every key misses: the result is "STR NOT FOUND: <key>", the text a missing
// key shows. The reference stays valid until the next lookup.
const EngineString& localize(const EngineString& key);

// The current language code (the name of its language folder, "en" ...); empty until one is selected.
const EngineString& current_language_code();
