#pragma once
// A copy of the source tree's game folder in a temporary folder, with a home
// of its own for the program (its settings, savegames and log go there);
// ZYN2_HOME names the copy. The folder goes when the copy is destroyed.

#include <cstdlib>
#include <filesystem>
#include <string>

#ifndef ZYN_SOURCE_DIR
#error "the game folder is copied from the source tree"
#endif

namespace zyn::bench {

class GameFolderCopy {
public:
    GameFolderCopy()
    {
        namespace fs = std::filesystem;
        std::string folder = (fs::temp_directory_path() / "zyn_bench_game_XXXXXX").string();
        if (!mkdtemp(folder.data()))
            return;
        m_root = folder;
        std::error_code error;
        fs::copy(fs::path(ZYN_SOURCE_DIR) / "game", m_root / "game", fs::copy_options::recursive, error);
        if (error)
            return;
        for (const char* sub : {"home/.config", "home/.local/share", "run"})
            fs::create_directories(m_root / sub, error);
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_root / "home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "home/.local/share").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "run").c_str(), 1);
        setenv("ZYN2_HOME", (m_root / "game").c_str(), 1);
        m_ready = !error;
    }
    ~GameFolderCopy()
    {
        std::error_code error;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, error);
    }
    GameFolderCopy(const GameFolderCopy&) = delete;
    GameFolderCopy& operator=(const GameFolderCopy&) = delete;

    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] const std::filesystem::path& root() const { return m_root; }

private:
    std::filesystem::path m_root;
    bool m_ready = false;
};

}  // namespace zyn::bench
