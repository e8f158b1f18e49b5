/*
 * Finds the display name of a key code by walking a constant table from the start. The codes are
 * those of InputState, so keyboard keys, mouse buttons and wheel steps share the one table. The
 * names are fixed in the code and do not pass through localisation here.
 */
#include "input/input_state.h"

namespace zyn::input {

namespace {

struct KeyName {
    int32_t code;
    // Points to a string literal, which lives as long as the program, so the table owns nothing.
    const char* name;
};

// The display names of the key codes; every code not listed is "unknown".
constexpr KeyName kKeyNames[] = {
    {1, "Esc"},
    {2, "1"},
    {3, "2"},
    {4, "3"},
    {5, "4"},
    {6, "5"},
    {7, "6"},
    {8, "7"},
    {9, "8"},
    {10, "9"},
    {11, "0"},
    {12, "-"},
    {13, "="},
    {14, "Back Space"},
    {15, "Tab"},
    {16, "Q"},
    {17, "W"},
    {18, "E"},
    {19, "R"},
    {20, "T"},
    {21, "Y"},
    {22, "U"},
    {23, "I"},
    {24, "O"},
    {25, "P"},
    {26, "["},
    {27, "]"},
    {28, "Enter"},
    {29, "Left Ctrl"},
    {30, "A"},
    {31, "S"},
    {32, "D"},
    {33, "F"},
    {34, "G"},
    {35, "H"},
    {36, "J"},
    {37, "K"},
    {38, "L"},
    {39, ";"},
    {40, "'"},
    {41, "~"},
    {42, "Left Shift"},
    {43, "\\"},
    {44, "Z"},
    {45, "X"},
    {46, "C"},
    {47, "V"},
    {48, "B"},
    {49, "N"},
    {50, "M"},
    {51, ","},
    {52, "."},
    {53, "/"},
    {54, "Right Shift"},
    {55, "Numpad *"},
    {56, "Left Alt"},
    {57, "Space"},
    {58, "Caps Lock"},
    {59, "F1"},
    {60, "F2"},
    {61, "F3"},
    {62, "F4"},
    {63, "F5"},
    {64, "F6"},
    {65, "F7"},
    {66, "F8"},
    {67, "F9"},
    {68, "F10"},
    {69, "Num Lock"},
    {71, "Numpad 7"},
    {72, "Numpad 8"},
    {73, "Numpad 9"},
    {74, "Numpad -"},
    {75, "Numpad 4"},
    {76, "Numpad 5"},
    {77, "Numpad 6"},
    {78, "Numpad +"},
    {79, "Numpad 1"},
    {80, "Numpad 2"},
    {81, "Numpad 3"},
    {82, "Numpad 0"},
    {83, "Numpad ."},
    {87, "F11"},
    {88, "F12"},
    {156, "Numpad Enter"},
    {157, "Right Ctrl"},
    {181, "Numpad /"},
    {183, "Print Screen"},
    {184, "Right Alt"},
    {199, "Home"},
    {200, "Up Arrow"},
    {201, "Page Up"},
    {203, "Left Arrow"},
    {205, "Right Arrow"},
    {207, "End"},
    {208, "Down Arrow"},
    {209, "Page Down"},
    {210, "Insert"},
    {211, "Delete"},
    {224, "Left Mouse Btn"},
    {225, "Right Mouse Btn"},
    {226, "Middle Mouse Btn"},
    {227, "Mouse Btn 4"},
    {228, "Mouse Btn 5"},
    {229, "Mouse Btn 6"},
    {230, "Mouse Btn 7"},
    {231, "Mouse Btn 8"},
    {238, "Scroll Up"},
    {239, "Scroll Down"},
};

}  // namespace

// Takes any number without a range check, since the code is only compared and never used as an
// index. 29 gives "Left Ctrl"; 70, which the table skips, and -1 both give "unknown".
core::EngineString get_key_name(int32_t code)
{
    // The first match wins, so a code must be listed once; the ascending order is for readers, and
    // the search does not depend on it.
    for (const KeyName& entry : kKeyNames) {
        if (entry.code == code)
            return core::EngineString(entry.name);
    }
    return core::EngineString("unknown");
}

}  // namespace zyn::input
