#pragma once
// PlayerRandomSequence: the random draws that a network player's client and
// the server must make alike (the spread of the player's shots). Both walk
// one fixed table of 1024 values, the same in every build; the server
// chooses the start, and the client reports its draw counter with every
// shot, after which the position catches up with the counter by at most 10
// entries a draw. One lives in every peer record.

#include <array>
#include <cstdint>

namespace zyn::wire {

constexpr int32_t kRandomTableSize = 1024;

// The fixed table: values in 0..998,532,538.
extern const std::array<int32_t, kRandomTableSize> kPlayerRandomTable;

struct PlayerRandomSequence {
    static constexpr int32_t kMaxCatchUp = 10;   // entries a draw may skip to reach the counter
    static constexpr int32_t kAheadWindow = 49;  // a position up to this far ahead only creeps
    static constexpr int32_t kUnitModulus = 323482;
    // How far (draws either way, around the table) a counter the other side
    // reports may lie from this side's own and still be taken.
    static constexpr int32_t kResyncWindow = 10;

    int32_t position = 0;  // 0..1023: the entry of the last draw
    int32_t counter = 0;   // 0..1023: draws as this side counts them

    // Both from the value the server chose (taken modulo 1024).
    void synchronise(int32_t value);
    // The next table value.
    int32_t next();
    // next() mod 323482 / 323482: in [0, 1).
    float next_unit();
    // The server's side of a counter its client reported with a shot: taken
    // when it lies within kResyncWindow draws of the server's own counter,
    // else the server keeps its own (a client may not choose its draws).
    // Whether it was taken.
    bool accept_reported_counter(int32_t reported);
};

}  // namespace zyn::wire
