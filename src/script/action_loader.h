#pragma once
// What the module stage of module loading asks of the mission library,
// which is built above the script machine: the actions of actions.txt. The
// mission library implements it and the program's wiring installs it; the
// default names the file in the log and leaves it unread.

#include <cstdint>

class EngineString;
template <class Interface>
class Seam;

class ActionLoader {
public:
    virtual ~ActionLoader() = default;
    // Reads <module_path>actions.txt into the action table; the number of
    // actions, -1 when the file was left unread.
    virtual int32_t load_actions(const EngineString& module_path);
};

Seam<ActionLoader>& action_loader_seam();
ActionLoader& action_loader();
void set_action_loader(ActionLoader* loader);  // null restores the default
