#pragma once
// The battle runner's duel: two swordsmen of the started battle, taken
// aside and scripted, one always attacking and one blocking part of the
// time, with each contact of the blade printed (result, raw damage, what
// armour soaked, the victim's reaction) until one is wounded or killed;
// the runner then hands the battle's results to its parties and prints them.

namespace zyn::mission {
class Mission;
}

// False when the module has no sword or a side has no man on foot, or
// when nobody fell within two minutes.
bool run_duel(zyn::mission::Mission& m);
