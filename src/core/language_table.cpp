#include "core/language_table.h"

// The translation tables are not built yet: the texts stay in the language
// they are written in, so there is nothing to choose or load.
void select_language() {}
void load_language_files(const EngineString& base_path) { (void)base_path; }

const EngineString& localize(const EngineString& key)
{
    static EngineString missing_text = "STR NOT FOUND";
    missing_text = EngineString("STR NOT FOUND: ").concat(key);
    return missing_text;
}

const EngineString& current_language_code()
{
    static const EngineString none;
    return none;
}
