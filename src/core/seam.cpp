/*
 * Keeps the registry behind all_seams(): a seam adds itself when constructed and removes itself
 * when destroyed.
 */
#include "core/seam.h"

#include <algorithm>

namespace zyn::core {

std::atomic<uint32_t> g_seam_generation{0};

namespace {

std::vector<SeamBase*>& seam_list()
{
    // Built on first use, so seams made during static initialisation can register whatever the
    // order of their source files.
    static std::vector<SeamBase*> seams;
    return seams;
}

}  // namespace

SeamBase::SeamBase(const char* name) : m_name(name) { seam_list().push_back(this); }

SeamBase::~SeamBase()
{
    std::vector<SeamBase*>& seams = seam_list();
    seams.erase(std::remove(seams.begin(), seams.end(), this), seams.end());
}

const std::vector<SeamBase*>& all_seams() { return seam_list(); }

}  // namespace zyn::core
