/*
 * Keeps one unowned pointer to the network in use; it never becomes null, because setting null
 * puts the static default back.
 */
#include "windows/battle/tactical_network.h"

namespace zyn::windows {

namespace {

TacticalNetwork g_default_tactical_network;
TacticalNetwork* g_tactical_network = &g_default_tactical_network;

}  // namespace

TacticalNetwork& tactical_network() { return *g_tactical_network; }

void set_tactical_network(TacticalNetwork* network)
{
    g_tactical_network = network ? network : &g_default_tactical_network;
}

}  // namespace zyn::windows
