#pragma once
// What a server keeps to judge join requests beyond the peer table: the
// passwords and how often an address got them wrong, and the record of the
// name each player first joined under.
//
// Passwords are compared in time that does not depend on where they differ.
// An IPv4 address that got a password wrong (the server's, or one that
// opens neither a private slot nor the administrator's) kMaxPasswordFailures
// times within kPasswordFailureWindow seconds is refused with "wrong
// password" without a comparison, whenever it offers a password or the
// server asks for one, until the window has passed.
//
// The name record keys a player by its address and the low 24 bits of its
// player id together: the id alone is the client's free choice, and with it
// anyone could take over another player's recorded name.

#include <cstdint>
#include <map>
#include <utility>

#include "core/text/engine_string.h"

namespace zyn::network {

constexpr int32_t kMaxPasswordFailures = 5;
constexpr double kPasswordFailureWindow = 60.0;  // seconds
constexpr size_t kMaxTrackedAddresses = 4096;    // past this the oldest windows are forgotten

// Equal texts, compared over the longer length whatever the bytes.
[[nodiscard]] bool texts_equal_in_constant_time(const core::EngineString& a, const core::EngineString& b);

class PasswordAttempts {
public:
    // The address may try a password now.
    [[nodiscard]] bool may_try(uint32_t ipv4, double now) const;
    void record_failure(uint32_t ipv4, double now);
    void clear() { m_failures.clear(); }

private:
    struct Failures {
        int32_t count = 0;
        double window_start = 0.0;
    };
    std::map<uint32_t, Failures> m_failures;
};

class NameRecord {
public:
    // The name the player first joined under on this server; null when it is new.
    [[nodiscard]] const core::EngineString* find(uint32_t ipv4, int32_t id_24) const;
    // Remembers the name of a player seen for the first time.
    void remember(uint32_t ipv4, int32_t id_24, const core::EngineString& name);
    void clear() { m_names.clear(); }

private:
    std::map<std::pair<uint32_t, int32_t>, core::EngineString> m_names;
};

}  // namespace zyn::network
