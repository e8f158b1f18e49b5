#pragma once
// Puts a test's implementation into a seam for the guard's lifetime, and
// puts back whatever the seam held before (its default or the program's
// wiring), so a test leaves no seam changed behind it.

#include <functional>
#include <vector>

#include "core/seam.h"

template <class Interface>
class SeamGuard {
public:
    SeamGuard(Seam<Interface>& seam, Interface* replacement) : m_seam(seam), m_saved(seam.current())
    {
        seam.set(replacement);
    }
    ~SeamGuard() { m_seam.set(m_saved); }
    SeamGuard(const SeamGuard&) = delete;
    SeamGuard& operator=(const SeamGuard&) = delete;

private:
    Seam<Interface>& m_seam;
    Interface* m_saved;
};

// Restores every seam of the program to what it held when the guard was made.
class AllSeamsGuard {
public:
    AllSeamsGuard()
    {
        for (SeamBase* seam : all_seams())
            m_restore.push_back(seam->restorer());
    }
    ~AllSeamsGuard()
    {
        for (const std::function<void()>& restore : m_restore)
            restore();
    }
    AllSeamsGuard(const AllSeamsGuard&) = delete;
    AllSeamsGuard& operator=(const AllSeamsGuard&) = delete;

private:
    std::vector<std::function<void()>> m_restore;
};
