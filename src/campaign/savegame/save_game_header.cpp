/*
 * Moves the savegame header to and from a stream through one shared field order, so that writing
 * and reading cannot drift apart.
 */
#include "campaign/savegame/save_game_header.h"

#include "core/files/file_stream.h"
#include "core/files/savegame_fields.h"

namespace zyn::campaign {

namespace {

// The one field order of the header.
template <class Io>
void transfer_header(Io& io, SaveGameHeader& header)
{
    io.u32(header.magic);
    io.i32(header.version);
    io.i32(header.module_version);
    io.string(header.save_name);
    io.string(header.player_name);
    io.i32(header.player_level);
    io.f32(header.campaign_hours);
}

}  // namespace

void SaveGameHeader::write(core::FileStreamBase& writer) const
{
    // The copy lets a const header go through the shared transfer, which takes a mutable one, and
    // keeps the magic and version set here out of the caller's record.
    SaveGameHeader stored = *this;
    stored.magic = kSaveGameMagic;
    stored.version = kSaveGameVersion;
    core::SaveFieldWriter io(writer);
    transfer_header(io, stored);
}

bool SaveGameHeader::read(core::FileStreamBase& reader)
{
    core::SaveFieldReader io(reader);
    transfer_header(io, *this);
    return true;
}

bool SaveGameHeader::is_valid() const
{
    return magic == kSaveGameMagic && version >= kOldestSaveGameVersion && version <= kSaveGameVersion;
}

}  // namespace zyn::campaign
