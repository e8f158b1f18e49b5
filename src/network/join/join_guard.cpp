/*
 * Keeps a server's memory of join attempts, failed password counts per address and first names per
 * address and id, beside a text comparison that doesn't stop at the first difference. may_try only
 * reads the counts, so a mismatch counts once the caller reports it through record_failure. Both
 * take the time from the caller and must be given the same clock.
 */
#include "network/join/join_guard.h"

#include <algorithm>

namespace zyn::network {

bool texts_equal_in_constant_time(const core::EngineString& a, const core::EngineString& b)
{
    const int32_t length_a = a.get_length();
    const int32_t length_b = b.get_length();
    const int32_t longest = std::max(length_a, length_b);
    const unsigned char* bytes_a = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* bytes_b = reinterpret_cast<const unsigned char*>(b.c_str());
    // Unequal lengths give a nonzero start, such as 3 ^ 5 = 6, which the later ORs can't clear, so
    // such texts differ whatever the padding zeros match.
    uint32_t difference = static_cast<uint32_t>(length_a ^ length_b);
    for (int32_t i = 0; i < longest; ++i) {
        const unsigned char x = i < length_a ? bytes_a[i] : 0;
        const unsigned char y = i < length_b ? bytes_b[i] : 0;
        difference |= static_cast<uint32_t>(x ^ y);
    }
    return difference == 0;
}

bool PasswordAttempts::may_try(uint32_t ipv4, double now) const
{
    const auto found = m_failures.find(ipv4);
    if (found == m_failures.end())
        return true;
    // With a window opened at 100, a fifth failure at 130 blocks the address through 160; any
    // later time passes.
    return now - found->second.window_start > kPasswordFailureWindow || found->second.count < kMaxPasswordFailures;
}

void PasswordAttempts::record_failure(uint32_t ipv4, double now)
{
    if (m_failures.size() >= kMaxTrackedAddresses && m_failures.find(ipv4) == m_failures.end()) {
        std::erase_if(m_failures,
                      [now](const auto& entry) { return now - entry.second.window_start > kPasswordFailureWindow; });
        // Still full: the window that started first goes, whatever its address.
        if (m_failures.size() >= kMaxTrackedAddresses)
            m_failures.erase(std::min_element(m_failures.begin(), m_failures.end(), [](const auto& x, const auto& y) {
                return x.second.window_start < y.second.window_start;
            }));
    }
    // A new address's window starts with this failure.
    const auto [entry, added] = m_failures.try_emplace(ipv4);
    Failures& failures = entry->second;
    // The window runs from its first failure, and later ones don't extend it.
    if (added || now - failures.window_start > kPasswordFailureWindow) {
        failures.window_start = now;
        failures.count = 0;
    }
    ++failures.count;
}

const core::EngineString* NameRecord::find(uint32_t ipv4, int32_t id_24) const
{
    const auto found = m_names.find({ipv4, id_24});
    return found == m_names.end() ? nullptr : &found->second;
}

void NameRecord::remember(uint32_t ipv4, int32_t id_24, const core::EngineString& name)
{
    // emplace leaves an existing entry alone, so the first name stays.
    m_names.emplace(std::make_pair(ipv4, id_24), name);
}

}  // namespace zyn::network
