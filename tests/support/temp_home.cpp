#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zyn::test_support {

namespace {
const char* const kVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
}

TempHome::TempHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "zyn2_test_XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : pattern;
    m_saved_cwd = std::filesystem::current_path().string();
    const std::string values[3] = {m_path, m_path + "/.config", m_path + "/.local/share"};
    for (int i = 0; i < 3; ++i) {
        const char* old = std::getenv(kVariables[i]);
        m_had_env[i] = old != nullptr;
        if (old) m_saved_env[i] = old;
        setenv(kVariables[i], values[i].c_str(), 1);
    }
}

TempHome::~TempHome()
{
    std::error_code ec;
    std::filesystem::current_path(m_saved_cwd, ec);
    for (int i = 0; i < 3; ++i) {
        if (m_had_env[i])
            setenv(kVariables[i], m_saved_env[i].c_str(), 1);
        else
            unsetenv(kVariables[i]);
    }
    std::filesystem::remove_all(m_path, ec);
}

std::string TempHome::write_file(const std::string& relative_path, const std::string& bytes) const
{
    std::filesystem::path full = std::filesystem::path(m_path) / relative_path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full.string();
}

}  // namespace zyn::test_support
