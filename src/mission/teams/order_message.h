#pragma once
// The battle-order line: which divisions a commander selected, or which
// order it gave to which of them. The commanding player sees it on screen;
// a server sends it to the network player it belongs to.

#include <cstdint>
#include <vector>

namespace zyn::mission {

constexpr int32_t kOrderMessageValueLimit = 32;
constexpr int32_t kOrderCount = 27;  // orders 0..26

// OrderMessage::kind
constexpr int32_t kOrderMessageSelection = 0;  // values: the commanded divisions (-1: all of them)
constexpr int32_t kOrderMessageOrder = 1;      // values: the order, then its divisions

struct OrderMessage {
    int32_t player = -1;  // the network player it belongs to; -1 none
    int32_t agent = -1;   // the commanding agent
    int32_t kind = kOrderMessageSelection;
    std::vector<int32_t> values;  // at most kOrderMessageValueLimit

    // Appends a value; one past the limit is dropped.
    void add_value(int32_t value);
    // Shows the line when the agent is the mission's player agent; a server
    // sends it to the player's connected peer.
    void display() const;
};

// The message key of order 0..26 ("ui_charge_e_"); null outside.
[[nodiscard]] const char* order_message_key(int32_t order);

}  // namespace zyn::mission
