/*
 * The constructor does all the writing, so path() and size() only report what it stored, and the
 * object must outlive every use of the path.
 */
#pragma once
// A file a benchmark generates once: written into a fresh temporary folder,
// which goes again with it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class GeneratedFile {
public:
    GeneratedFile(const std::string& name, const std::string& bytes)
    {
        std::string folder = (std::filesystem::temp_directory_path() / "zyn2_bench_XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, hence the writable string.
        if (mkdtemp(folder.data()))
            m_folder = folder;
        m_path = m_folder + "/" + name;
        // The unnamed stream closes at the end of this statement, flushing the bytes before anyone
        // opens the path.
        std::ofstream(m_path, std::ios::binary) << bytes;
        m_size = static_cast<int64_t>(bytes.size());
    }
    ~GeneratedFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    GeneratedFile(const GeneratedFile&) = delete;
    GeneratedFile& operator=(const GeneratedFile&) = delete;

    [[nodiscard]] const std::string& path() const { return m_path; }
    [[nodiscard]] int64_t size() const { return m_size; }

private:
    std::string m_folder;
    std::string m_path;
    int64_t m_size = 0;
};
