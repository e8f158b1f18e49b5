#pragma once
// What changed in a Bullet world since a character proxy last looked, for
// the boxes the proxies remember as clear. Every change raises the count.
// A change known to lie within a few boxes (a step that only moved bodies:
// their broadphase boxes and shapes before and after) keeps those boxes, so
// that a box a proxy found clear away from all of them stays clear; any
// other change may lie anywhere. Only the Bullet backend's files include
// this.

#include <array>
#include <cstdint>

#include <LinearMath/btVector3.h>

namespace zyn::platform {

class BulletWorldChanges {
public:
    // The last changes kept; a proxy that looked before them looks again.
    static constexpr int32_t kKeptChanges = 16;
    static constexpr int32_t kBoxesPerChange = 4;

    [[nodiscard]] uint64_t count() const { return m_count; }
    // A change that may lie anywhere.
    void note_anywhere() { note(false); }
    // A change that lies within the boxes given to add_box until the next note.
    void note_within() { note(true); }
    // Widens the latest change by a box (world space); a box that is not
    // finite makes it a change that may lie anywhere.
    void add_box(const btVector3& low, const btVector3& high);
    // Whether every change after the count stood at `since` is known to lie
    // clear of low..high (a box touching it meets it).
    [[nodiscard]] bool clear_since(uint64_t since, const btVector3& low, const btVector3& high) const;

private:
    struct Change {
        uint64_t number = 0;
        bool bounded = false;
        int32_t boxes = 0;
        std::array<btVector3, kBoxesPerChange> low{};
        std::array<btVector3, kBoxesPerChange> high{};
    };
    void note(bool bounded);
    Change& latest() { return m_changes[static_cast<size_t>(m_count % kKeptChanges)]; }

    std::array<Change, kKeptChanges> m_changes{};
    uint64_t m_count = 0;
};

}  // namespace zyn::platform
