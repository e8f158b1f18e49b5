#pragma once
// Puts a test's implementation into a seam for the guard's lifetime, and
// puts back whatever the seam held before (its default or the program's
// wiring), so a test leaves no seam changed behind it.

#include <algorithm>
#include <functional>
#include <vector>

#include "core/seam.h"

namespace zyn::test_support {

template <class Interface>
class SeamGuard {
public:
    SeamGuard(core::Seam<Interface>& seam, Interface* replacement) : m_seam(seam), m_saved(seam.current())
    {
        seam.set(replacement);
    }
    ~SeamGuard() { m_seam.set(m_saved); }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    core::Seam<Interface>& m_seam;
    Interface* m_saved;
};

// Restores every seam of the program to what it held when the guard was
// made; a seam first made while the guard lived goes back to its default.
class AllSeamsGuard {
public:
    AllSeamsGuard()
    {
        for (core::SeamBase* seam : core::all_seams()) {
            m_seams.push_back(seam);
            m_restore.push_back(seam->restorer());
        }
    }
    ~AllSeamsGuard()
    {
        for (core::SeamBase* seam : core::all_seams()) {
            if (std::find(m_seams.begin(), m_seams.end(), seam) == m_seams.end())
                seam->restore_default();
        }
        for (const std::function<void()>& restore : m_restore)
            restore();
    }
    AllSeamsGuard(const AllSeamsGuard&) = delete;
    AllSeamsGuard& operator=(const AllSeamsGuard&) = delete;

private:
    std::vector<core::SeamBase*> m_seams;
    std::vector<std::function<void()>> m_restore;
};

}  // namespace zyn::test_support
