#pragma once
// The day's training: the main party's fit heroes train every member stack
// of a lower level by their training skill.

namespace zyn::campaign {

class Game;

// Gives the day's training experience to the main party's stacks and tells
// the player what it came to; nothing without a main party.
void train_main_party(Game& game);

}  // namespace zyn::campaign
