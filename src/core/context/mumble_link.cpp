// The positional-audio link of a voice chat program: a shared block that the
// chat program publishes and the game fills with the player's position.
//
// Layout (5460 bytes, little-endian, text UTF-16):
//   offset  width  field
//        0      4  version (uint32)
//        4      4  tick (uint32, milliseconds)
//        8     12  avatar position (3 floats)
//       20     12  avatar front
//       32     12  avatar top
//       44    512  name (256 UTF-16 units, zero-terminated)
//      556     36  camera position, front, top   (never written)
//      592    512  identity                      (never written)
//     1104      4  context length                (never written)
//     1108    256  context                       (never written)
//     1364   4096  description                   (never written)

#include <bit>
#include <string>

#include "core/context/game_context.h"
#include "core/files/little_endian.h"
#include "platform/clock/clock.h"
#include "platform/shm/shared_memory.h"

namespace zyn::core {

namespace {

constexpr size_t kLinkSize = 5460;
constexpr size_t kVersionOffset = 0;
constexpr size_t kTickOffset = 4;
constexpr size_t kAvatarPositionOffset = 8;
constexpr size_t kAvatarFrontOffset = 20;
constexpr size_t kAvatarTopOffset = 32;
constexpr size_t kNameOffset = 44;
constexpr size_t kNameUnits = 256;

void write_u32(uint8_t* at, uint32_t value) { store_le(at, value, 4); }

void write_float(uint8_t* at, float value) { write_u32(at, std::bit_cast<uint32_t>(value)); }

void write_vec3(uint8_t* at, const Vec3& v)
{
    write_float(at, v.x);
    write_float(at + 4, v.y);
    write_float(at + 8, v.z);
}

}  // namespace

void GameContext::open_mumble_link(const char* name)
{
    if (mumble_link)
        return;
    mumble_link = static_cast<uint8_t*>(platform::map_existing_shared_memory(name, kLinkSize));
    if (!mumble_link)
        return;
    const std::u16string wide = title.make_wide_copy();
    const size_t units = wide.size() < kNameUnits - 1 ? wide.size() : kNameUnits - 1;
    uint8_t* out = mumble_link + kNameOffset;
    for (size_t i = 0; i < units; ++i)
        store_le(out + 2 * i, wide[i], 2);
    store_le(out + 2 * units, 0, 2);
    update_mumble_link(Vec3{0.0f, 0.0f, 0.0f}, Vec3{1.0f, 0.0f, 0.0f});
}

void GameContext::update_mumble_link(const Vec3& position, const Vec3& front)
{
    if (!mumble_link)
        return;
    write_vec3(mumble_link + kAvatarPositionOffset, position);
    write_vec3(mumble_link + kAvatarFrontOffset, front);
    write_vec3(mumble_link + kAvatarTopOffset, Vec3{0.0f, 1.0f, 0.0f});
    // The version last: a reader that sees it sees the vectors too.
    write_u32(mumble_link + kVersionOffset, 1);
    write_u32(mumble_link + kTickOffset, platform::milliseconds_since_start());
}

}  // namespace zyn::core
