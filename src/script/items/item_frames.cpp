// Where an item sits on an agent: its frame in the holding hand, and the bone
// and frame it hangs from when carried (a sword at the hip, a bow on the
// back). The carry places are fixed data, one row per carry code.

#include <array>

#include "script/items/item_kind.h"

namespace zyn::script {

namespace {

// The axes of a frame that a turn can go about; apply_turn maps each to the matching rotate call.
enum class Axis : uint8_t { x, y, z };

struct Turn {
    Axis axis;
    float angle;  // radians
};

// How far the origin moves back along the turned forward axis at the end.
enum class Shift : uint8_t {
    none,
    length_minus,  // weapon length - value
    length_plus,   // weapon length + value
    fixed,         // value
};

// One row of the fixed table. The turn, shift and origin values are tied to the given bone, so
// they must be changed together.
struct CarryPlace {
    int32_t code;        // capability bits 32..34 x 16 + bits 28..31
    int32_t bone;        // bone of the agent skeleton
    int32_t slot_class;  // carry-slot class
    core::Vec3 origin;   // metres, relative to the bone
    // Has to match the number of turns written in the row and be at most 4. A smaller count drops
    // the last turns silently; entries the row leaves out are zero and are not applied.
    int32_t turn_count;
    std::array<Turn, 4> turns;  // applied in order
    Shift shift;
    // Ignored when the shift is none.
    float shift_value;  // metres
};

constexpr Turn X(float a) { return {Axis::x, a}; }
constexpr Turn Y(float a) { return {Axis::y, a}; }
constexpr Turn Z(float a) { return {Axis::z, a}; }

// Rows are looked up by code, not by position, so gaps such as 13..15 do no harm and the order is
// free. A code may stand in one row only, because the search stops at the first match.
constexpr CarryPlace kCarryPlaces[] = {
    {1, 0, 1, {0.24f, 0.1f, 0.1f}, 4, {Y(1.53938f), Z(-2.2f), X(0.12f), Y(-0.2f)}, Shift::none, 0.0f},
    {2, 0, 1, {0.21f, 0.12f, 0.14f}, 3, {Y(1.44513f), Z(1.0f), Y(3.34159f)}, Shift::length_minus, 0.3f},
    {3, 0, 7, {0.04f, 0.25f, 0.15f}, 3, {Y(0.15708f), Z(-2.5f), Y(-0.05f)}, Shift::none, 0.0f},
    {4, 0, 8, {-0.04f, 0.25f, 0.15f}, 3, {Y(-3.29867f), Z(-2.5f), Y(0.05f)}, Shift::none, 0.0f},
    {5, 0, 4, {-0.21f, 0.15f, 0.0f}, 3, {Y(1.44513f), Z(-2.5f), Y(-0.2f)}, Shift::none, 0.0f},
    {6, 0, 4, {-0.05f, 0.03f, -0.19f}, 3, {Y(0.15708f), Z(1.1f), Y(3.14159f)}, Shift::none, 0.0f},
    {7, 0, 4, {-0.23f, 0.05f, 0.0f}, 4, {Y(1.44513f), Z(0.5f), Y(-0.05f), X(0.2f)}, Shift::none, 0.0f},
    {8, 8, 5, {-0.05f, 0.02f, -0.17f}, 1, {Z(0.376991f)}, Shift::none, 0.0f},
    {9, 4, 9, {-0.1f, 0.0f, 0.05f}, 3, {Y(-1.5708f), Z(0.942478f), Y(-0.1f)}, Shift::none, 0.0f},
    {10, 0, 7, {-0.07f, 0.25f, 0.15f}, 3, {Y(0.15708f), Z(-1.5f), Y(-0.05f)}, Shift::none, 0.0f},
    {11, 0, 10, {0.25f, 0.03f, -0.1f}, 3, {Y(-4.39823f), X(-0.25f), Z(-0.84823f)}, Shift::none, 0.0f},
    {12, 0, 1, {0.21f, 0.12f, 0.14f}, 3, {Y(1.44513f), Z(1.0f), Y(3.34159f)}, Shift::length_minus, 0.1f},
    {16, 8, 5, {-0.19f, 0.29f, -0.17f}, 2, {Z(0.565487f), Y(3.14159f)}, Shift::length_minus, 0.3f},
    {17, 8, 5, {-0.19f, 0.29f, -0.17f}, 1, {Z(-2.57611f)}, Shift::none, 0.0f},
    {18, 8, 0, {-0.19f, 0.04f, -0.18f}, 2, {Y(3.29867f), Z(1.09956f)}, Shift::none, 0.0f},
    {19, 8, 0, {-0.22f, -0.06f, -0.2f}, 2, {Y(-3.13845f), Z(1.09956f)}, Shift::none, 0.0f},
    {20, 0, 3, {0.18f, -0.1f, -0.1f}, 1, {Y(2.19911f)}, Shift::none, 0.0f},
    {21, 8, 6, {0.19f, 0.34f, -0.155f}, 3, {Z(-0.565487f), Y(1.41372f), Z(0.1f)}, Shift::length_plus, 0.5f},
    {22, 8, 6, {-0.05f, 0.0f, -0.19f}, 2, {Z(-0.565487f), Y(-1.5708f)}, Shift::none, 0.0f},
    {23, 8, 5, {-0.19f, 0.29f, -0.17f}, 1, {Z(0.565487f)}, Shift::fixed, 0.67f},
    {24, 8, 0, {-0.06f, 0.18f, -0.2f}, 2, {Y(-3.29867f), Z(1.5708f)}, Shift::none, 0.0f},
    {33, 0, 1, {0.23f, 0.15f, 0.23f}, 3, {Y(-1.44513f), Z(1.5f), Y(-0.2f)}, Shift::none, 0.0f},
    {34, 0, 2, {0.05f, 0.19f, 0.24f}, 3, {Y(-2.19911f), Z(1.8f), Y(-0.2f)}, Shift::none, 0.0f},
};

// Turns do not commute, so get_carry_frame must call this in the order of the row.
void apply_turn(core::Rotation& rotation, const Turn& turn)
{
    switch (turn.axis) {
    case Axis::x:
        rotation.rotate_x(turn.angle);
        break;
    case Axis::y:
        rotation.rotate_y(turn.angle);
        break;
    case Axis::z:
        rotation.rotate_z(turn.angle);
        break;
    }
}

// Half turns written as negated axes, so the frame stays exact.
void turn_about_up(core::Rotation& r)
{
    // Negating two of the three axes is a turn by 180 degrees about the third and keeps the
    // frame's handedness. Negating just one would mirror the item.
    r.s = -r.s;
    r.f = -r.f;
}

void turn_about_side(core::Rotation& r)
{
    r.f = -r.f;
    r.u = -r.u;
}

void turn_about_forward(core::Rotation& r)
{
    r.s = -r.s;
    r.u = -r.u;
}

// Compared with the whole byte, so an item with further action bits set beside this one does not
// match.
constexpr int32_t kTurnedHoldAction = 0x40;  // capability bits 12..19
constexpr int32_t kPoleCarryCode = 10;

}  // namespace

// The cases are ranked and the first that fits wins: the action value, then the turned, lowered
// and flipped flags. An item with both the turned and the lowered flag is held turned. When
// nothing fits, the default frame is returned unchanged.
core::Position ItemKind::get_hold_frame() const
{
    core::Position frame;
    // Centimetres to metres from the raw field. A length of 0 stays 0 here, while get_length_m
    // would give 1.
    const float length = static_cast<float>(weapon_length) / 100.0f;
    if (((capabilities >> 12) & 0xFF) == kTurnedHoldAction) {
        turn_about_up(frame);
    } else if (has_flag(kItemFlagHoldTurned)) {
        if (get_carry_code() == kPoleCarryCode) {
            turn_about_side(frame);
            frame.rotate_z(0.725f);
            // The origin is given in the hand's axes, not along the turned ones. A pole of 300 cm
            // is moved by its full 3 m along y.
            frame.origin = {0.0f, length, 0.0f, 0.0f};
        } else {
            turn_about_up(frame);
            frame.rotate_z(0.0365f);
            // With a length of 100 cm the origin lies 0.8 m along y; the lowered hold below would
            // put the same weapon at 0.45 m.
            frame.origin = {0.0f, length - 0.2f, 0.0f, 0.0f};
        }
    } else if (has_flag(kItemFlagHoldLowered)) {
        turn_about_up(frame);
        frame.origin = {0.0f, length - 0.55f, 0.0f, 0.0f};
    } else if (has_flag(kItemFlagHoldFlipped)) {
        turn_about_forward(frame);
    }
    return frame;
}

// A code without a row, 0 among them, returns the defaults: bone -1 and slot class 0.
ItemCarryFrame ItemKind::get_carry_frame() const
{
    ItemCarryFrame result;
    const int32_t code = get_carry_code();
    for (const CarryPlace& place : kCarryPlaces) {
        if (place.code != code)
            continue;
        result.bone = place.bone;
        result.slot_class = place.slot_class;
        core::Position& frame = result.frame;
        frame.origin = {place.origin.x, place.origin.y, place.origin.z, 0.0f};
        for (int32_t i = 0; i < place.turn_count; ++i)
            apply_turn(frame, place.turns[static_cast<size_t>(i)]);
        const float length = static_cast<float>(weapon_length) / 100.0f;
        float shift = 0.0f;
        switch (place.shift) {
        case Shift::none:
            break;
        case Shift::length_minus:
            // For code 2, a 100 cm weapon gives 1.0 - 0.3 = 0.7 m. A weapon shorter than the value
            // gives a negative shift, which moves the origin forward instead of back.
            shift = length - place.shift_value;
            break;
        case Shift::length_plus:
            shift = length + place.shift_value;
            break;
        case Shift::fixed:
            shift = place.shift_value;
            break;
        }
        // This must follow the turns, since it uses the forward axis as they leave it. Shifting
        // first would move the item along the bone's own axis.
        frame.origin = frame.origin - frame.f * shift;
        break;
    }
    return result;
}

}  // namespace zyn::script
