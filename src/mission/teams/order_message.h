#pragma once
// The battle-order line: which divisions a commander called to attention
// ("<groups>, hear me!"), or which order it gave to which of them. A client
// shows every line it is sent; otherwise the line shows where the
// commander's team is the player's. In a network game it starts with the
// player's name, and a server sends it to the network player it belongs to.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::mission {

constexpr int32_t kOrderMessageValueLimit = 32;
constexpr int32_t kOrderCount = 27;  // orders 0..26

// OrderMessage::kind
// Division values: negative is everyone, 0..8 one of the named groups,
// 9 and above everyone around the commander.
constexpr int32_t kOrderMessageSelection = 0;  // values: the commanded divisions (-1: all of them)
constexpr int32_t kOrderMessageOrder = 1;      // values: the order, then its divisions
constexpr int32_t kOrderMessageNothing = 2;    // no line

struct OrderMessage {
    int32_t player = -1;                  // the network player it belongs to; -1 none
    int32_t team = -1;                    // the commander's team; -1 none
    int32_t agent = -1;                   // the commanding agent
    int32_t kind = kOrderMessageNothing;  // no line until the order or the call is set
    std::vector<int32_t> values;          // at most kOrderMessageValueLimit

    // Appends a value; one past the limit is dropped.
    void add_value(int32_t value);
    // The addressed divisions' names joined with the language's "ui_str_comma_str"
    // and, before the last, "ui_str_and_str"; empty without divisions.
    [[nodiscard]] core::EngineString build_group_list() const;
    // The order's line (the call to attention's, "ui_str_hear_me") for the
    // group list; empty without divisions or for kind 2. In a network game
    // "[<player's name>]: " comes first.
    [[nodiscard]] core::EngineString build_text() const;
    // Shows the line on a client, or where the team is the team of the
    // mission's player agent; a server sends it to its player when that is
    // a player above 0 (player 0 never leaves the server).
    void display() const;
};

// The message key of order 0..26 ("ui_charge_e_"); null outside.
[[nodiscard]] const char* order_message_key(int32_t order);

}  // namespace zyn::mission
