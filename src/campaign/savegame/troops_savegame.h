#pragma once
// The troops in the state block: i32 count, then per troop
//   i32 K and K x u64 slot values (none kept yet: K = 0)
//   4 x i32 attributes, 7 x f32 proficiencies, 6 x u32 skill words
//   16 x (string, i32 value, i32, bool) string slots
//   u64 flags, i32 site (low 16 bits) | entry (bits 16..23)
//   i32 attribute, skill and proficiency points, i32 level
//   heroes, and regular troops when the layout keeps their inventories:
//     i32 gold, i32 experience, f32 hit points, i32 faction,
//     96 + 10 x (i32 item kind, u32 slot word), 4 x u64 face key,
//     u8 renamed and, when set, strings name and plural name
//   i32 default division
// then 42 x i32, each skill's maximum level.

#include <cstdint>

namespace zyn::core {
class FileStreamBase;
}

namespace zyn::campaign {

struct SaveLayout;

void write_troops_state(core::FileStreamBase& writer, const SaveLayout& layout);
// False, with a load error, for more troops than the module has, an item
// kind outside the module's table, or a short stream. With
// [Campaign] bDontLoadRegularTroopInventories set, regular troops keep the
// module's inventories even when the file holds theirs.
[[nodiscard]] bool read_troops_state(core::FileStreamBase& reader, const SaveLayout& layout);

}  // namespace zyn::campaign
