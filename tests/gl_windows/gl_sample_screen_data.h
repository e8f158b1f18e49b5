#pragma once
// The Sample's screen data that the GL window tests draw with: its game
// variables (the screens' layout) and its English texts, each put back as
// it was when the test ends.

#include <gtest/gtest.h>

#include <string>

#include "config/game_variables.h"
#include "core/text/engine_string.h"
#include "core/files/key_value_text.h"
#include "core/text/language_table.h"

namespace zyn::test_support {

class SampleScreenData {
public:
    // Keeps what the tables hold, then reads the Sample's game variables and
    // the game folder's English texts; false when the variables cannot be read.
    [[nodiscard]] bool load(const std::string& game_folder)
    {
        m_saved_variables = config::game_variables();
        m_saved_language = core::language_table();
        config::game_variables().clear();
        const std::string variables = game_folder + "/Modules/Sample/game_variables.txt";
        if (!core::load_key_value_text(core::EngineString(variables.c_str()), config::game_variables()))
            return false;
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((game_folder + "/").c_str()));
        return true;
    }
    void restore()
    {
        config::game_variables() = m_saved_variables;
        core::language_table() = m_saved_language;
    }

private:
    core::KeyValueMap m_saved_variables;
    core::LanguageTable m_saved_language;
};

}  // namespace zyn::test_support
