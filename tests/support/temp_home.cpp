/*
 * Redirects the process's home variables into a newly made folder and undoes this on destruction.
 * The constructor records the working folder and the old variables before changing them, and the
 * destructor puts them back before it deletes the folder. Because all of this is process-wide
 * state, nested homes must end in the reverse order of their making.
 */
#include "support/temp_home.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zyn::test_support {

namespace {
const char* const kVariables[3] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};

// The folder of the TempHome in force. A death test's child (which re-runs
// its test in a fresh process and ends without running destructors) inherits
// it and makes its own home inside, so the parent's removal takes both.
constexpr const char* kOuterHomeVariable = "ZYN2_TEST_TEMP_HOME";

std::filesystem::path folder_for_new_home()
{
    const char* outer = std::getenv(kOuterHomeVariable);
    std::error_code ec;
    // With the error code the check does not throw; an outer folder that is gone falls through to
    // the system's temporary folder.
    if (outer != nullptr && std::filesystem::is_directory(outer, ec))
        return outer;
    return std::filesystem::temp_directory_path();
}
}  // namespace

TempHome::TempHome()
{
    std::string pattern = (folder_for_new_home() / "zyn2_test_XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's own writable
    // buffer.
    char* made = mkdtemp(pattern.data());
    m_path = made ? made : pattern;
    m_saved_cwd = std::filesystem::current_path().string();
    if (const char* outer = std::getenv(kOuterHomeVariable))
        m_saved_outer = outer;
    m_had_outer = std::getenv(kOuterHomeVariable) != nullptr;
    setenv(kOuterHomeVariable, m_path.c_str(), 1);
    const std::string values[3] = {m_path, m_path + "/.config", m_path + "/.local/share"};
    for (int i = 0; i < 3; ++i) {
        const char* old = std::getenv(kVariables[i]);
        m_had_env[i] = old != nullptr;
        // Copied before the setenv below, which may invalidate the pointer getenv returned.
        if (old)
            m_saved_env[i] = old;
        setenv(kVariables[i], values[i].c_str(), 1);
    }
}

TempHome::~TempHome()
{
    std::error_code ec;
    // Leaves the temporary folder before it is removed; the error code keeps a failure from
    // throwing out of the destructor.
    std::filesystem::current_path(m_saved_cwd, ec);
    for (int i = 0; i < 3; ++i) {
        if (m_had_env[i])
            setenv(kVariables[i], m_saved_env[i].c_str(), 1);
        else
            unsetenv(kVariables[i]);
    }
    if (m_had_outer)
        setenv(kOuterHomeVariable, m_saved_outer.c_str(), 1);
    else
        unsetenv(kOuterHomeVariable);
    std::filesystem::remove_all(m_path, ec);
}

std::string TempHome::write_file(const std::string& relative_path, const std::string& bytes) const
{
    // The path must be relative, since joining an absolute one would discard the home's folder.
    std::filesystem::path full = std::filesystem::path(m_path) / relative_path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
    return full.string();
}

}  // namespace zyn::test_support
