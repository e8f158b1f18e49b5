#pragma once
// The character file: the player character copied to and from a plain text
// file of "key = value" lines, which a player can keep, edit and carry to
// another campaign. Every written piece is followed by one blank, so each
// line after the first begins with a blank, a separator line holds one
// blank and the file ends with a newline and a blank:
//
//    charfile_version = 1          (the key itself begins with a blank)
//    name = <stored name, blanks as underscores>
//    xp = <experience>   money = <gold>                 then a blank line
//    attribute_points, skill_points, weapon_points      then a blank line
//    strength, agility, intelligence, charisma          then a blank line
//    <skill name, blanks as underscores> = <level>, one per skill in module order
//    one_handed_weapons .. firearms = <proficiency>, the seven in order
//    face_key_1 .. face_key_4 = <the face key's four words in hexadecimal>
//
// Numbers are written in decimal (the face keys in lower-case hexadecimal,
// all 64 bits); reading parses what it can and takes 0 for the rest.

#include <cstdint>
#include <string>

#include "core/files/key_value_text.h"
#include "core/text/engine_string.h"

namespace zyn::script {
struct Troop;
}

namespace zyn::windows {

constexpr int32_t kCharacterFileVersion = 1;

// The file's text for the troop.
[[nodiscard]] std::string write_character_text(const script::Troop& troop);

// The keys of the file that are present change the troop; a missing key
// leaves its value. The experience is held below the 62nd level boundary
// (scaled by the level boundary multiplier) and the level follows it by the
// rule of gaining levels; no points are granted.
void apply_character_entries(script::Troop& troop, const core::KeyValueMap& entries);

// The level that an experience reaches: the highest whose boundary it meets.
[[nodiscard]] int32_t level_for_experience(int64_t experience);
// The highest experience a file may give: one below the 62nd boundary.
[[nodiscard]] int64_t highest_imported_experience();

enum class CharacterImport { imported, unreadable };
// Reads the file and applies it; unreadable leaves the troop as it was.
[[nodiscard]] CharacterImport import_character_file(script::Troop& troop, const core::EngineString& path);
// Writes the file whole or not at all; false when it could not be written.
[[nodiscard]] bool export_character_file(const script::Troop& troop, const core::EngineString& path);

// The file name that a character name gives: one name inside the characters
// folder whatever the text (separators, control characters and the
// characters a file name cannot hold become '_', as does a leading dot and
// every ".."; at most kCharacterFileNameBytes bytes before ".txt").
constexpr int32_t kCharacterFileNameBytes = 120;
[[nodiscard]] core::EngineString character_file_name(const core::EngineString& name);

// The player troop's character file: the characters folder followed by the
// file name of the troop's display name and ".txt"; empty without a game.
[[nodiscard]] core::EngineString get_character_file_path();

}  // namespace zyn::windows
