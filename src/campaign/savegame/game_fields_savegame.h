#pragma once
// The Game's own values at the head of the state block:
//   u64 campaign clock, i32 seed, i32 save_anytime,
//   five battle settings (i32 codes; read only from files after 1136),
//   the Game's fields (u64 start stamp, five calendar counters, the layout
//   word, weather and difficulty, the values the windows hand each other,
//   the log text, the rest state and the nine group names).
// The layout word takes the place of a field the format leaves 0: a file
// with the word 0 is read as the format always was, so the other bits tell
// how this engine wrote the parts that follow.

#include <cstdint>

namespace zyn::core {
class SaveFieldReader;
class SaveFieldWriter;
}  // namespace zyn::core

namespace zyn::campaign {

class Game;

// Bits of the layout word.
constexpr int32_t kLayoutWithoutRegularInventories = 0x1;  // regular troops' inventories are not in the file
constexpr int32_t kLayoutWholeLogText = 0x2;               // the log text is stored as it is

struct SaveLayout {
    int32_t word = 0;
    [[nodiscard]] bool has_regular_inventories() const { return (word & kLayoutWithoutRegularInventories) == 0; }
    [[nodiscard]] bool has_whole_log_text() const { return (word & kLayoutWholeLogText) != 0; }
};

// What a save writes today: the whole log text, and the regular troops'
// inventories unless [Campaign] bDontLoadRegularTroopInventories is set.
[[nodiscard]] SaveLayout current_save_layout();

// Codes of the two damage settings: 2 for 0.75 and above, 1 for 0.5 and
// above, else 0; read back as code x 0.5, 0.25 for code 0.
[[nodiscard]] int32_t encode_damage_setting(float value);
[[nodiscard]] float decode_damage_setting(int32_t code);

// The clock, the seed, save_anytime and the battle settings; `version` is
// the file's (the settings are read only after 1136).
void transfer_game_opening(core::SaveFieldWriter& io, Game& game, int32_t version);
void transfer_game_opening(core::SaveFieldReader& io, Game& game, int32_t version);
// The Game's fields; the writer writes `layout`, the reader fills it.
void transfer_game_fields(core::SaveFieldWriter& io, Game& game, SaveLayout& layout);
void transfer_game_fields(core::SaveFieldReader& io, Game& game, SaveLayout& layout);

}  // namespace zyn::campaign
