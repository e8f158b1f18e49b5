#pragma once
// A temporary home for one test: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point
// into a fresh folder that is removed afterwards, and the working folder is
// restored. A home made while another is in force (a death test's child
// inherits the parent's) lies inside it.

#include <string>

namespace zyn::test_support {

class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    // Writes a file below the home (folders made as needed) and returns its full path.
    std::string write_file(const std::string& relative_path, const std::string& bytes) const;

private:
    std::string m_path;
    std::string m_saved_cwd;
    std::string m_saved_env[3];
    bool m_had_env[3] = {};
    std::string m_saved_outer;
    bool m_had_outer = false;
};

}  // namespace zyn::test_support
