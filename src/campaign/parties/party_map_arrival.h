#pragma once
// What a party's map step does once it has moved: an engaging party that
// reached its target starts the encounter, a party sent to a ship event
// boards it, a party sent to another party reaches it.

namespace zyn::campaign {

class Party;

void arrive_on_map(Party& party, float hours);

}  // namespace zyn::campaign
