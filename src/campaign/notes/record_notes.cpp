/*
 * Looks up a record's notes without creating any, whereas NoteBook::of inserts an empty entry.
 */
#include "campaign/notes/record_notes.h"

namespace zyn::campaign {

const RecordNotes* NoteBook::find(NoteOwner owner, int32_t id) const
{
    const auto found = m_records.find({owner, id});
    return found == m_records.end() ? nullptr : &found->second;
}

}  // namespace zyn::campaign
