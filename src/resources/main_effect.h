#pragma once
// The main effect: the one effect whose techniques every material is drawn
// with. It is the module's own "tv.fx", else a precompiled "tv_2a.fxo" or
// "tv_2b.fxo" chosen by the device's pixel-shader capabilities, looked for
// in the module folder and then in the program's folder.

namespace platform {
class Effect;
}

// Null until loaded.
[[nodiscard]] platform::Effect* main_effect();
// (Re)loads it; a failure to load stops the program with "Failed to load
// shaders (%X)" and the compiler's text. The technique records are
// invalidated; the callers resolve them again.
void load_main_effect();
void release_main_effect();
