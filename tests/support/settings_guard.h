#pragma once
// Keeps a copy of a settings section (settings::general, settings::battle,
// ...) and puts it back when the guard goes, so that a test may change the
// section freely and leave nothing behind:
//
//     SettingsGuard<settings::GeneralSettings> m_general{settings::general};

namespace zyn::test_support {

template <typename Section>
class SettingsGuard {
public:
    explicit SettingsGuard(Section& section) : m_section(section), m_saved(section) {}
    ~SettingsGuard() { m_section = m_saved; }
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;

private:
    Section& m_section;
    Section m_saved;
};

}  // namespace zyn::test_support
