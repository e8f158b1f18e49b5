#pragma once
// The notes the player reads about troops, factions, parties, quests and
// info pages: each such record holds 16 note slots (a text and a stamp), a
// flag that lists it in the notes window and the tableau shown with its
// notes. Scripts write them; the notes window compares each stamp with the
// Game's note stamp to show the current ones.

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "core/text/engine_string.h"

namespace zyn::campaign {

enum class NoteOwner : int32_t { troop = 1, faction = 2, party = 3, quest = 4, info_page = 5 };

constexpr int32_t kNoteSlotCount = 16;
constexpr int32_t kUnstampedNote = -1;  // never counts as current
constexpr int32_t kNoNoteTableau = -1;

struct Note {
    core::EngineString text;
    int32_t stamp = kUnstampedNote;
};

struct RecordNotes {
    std::array<Note, kNoteSlotCount> slots;
    bool visible = false;  // the notes window lists the record
    int32_t tableau = kNoNoteTableau;
};

// The notes of every record that has any, by owner kind and id; a record
// never written reads as empty, unlisted and without a tableau.
class NoteBook {
public:
    // The record's notes, made empty on first use; the caller checks the id.
    RecordNotes& of(NoteOwner owner, int32_t id) { return m_records[{owner, id}]; }
    // Null while the record has no notes.
    [[nodiscard]] const RecordNotes* find(NoteOwner owner, int32_t id) const;
    void clear() { m_records.clear(); }

private:
    std::map<std::pair<NoteOwner, int32_t>, RecordNotes> m_records;
};

}  // namespace zyn::campaign
