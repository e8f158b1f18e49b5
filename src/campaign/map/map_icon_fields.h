#pragma once
// The fields of a map_icons.txt record ahead of its simple triggers, in
// their file order, written once: MapIcon::read takes them through the
// text reader, and the module writer writes them in this same order from
// its source, so the file's writer and its reader cannot disagree.
//
// `io` takes each field by reference as a word (`word`), a whole number
// (`integer`) or a real number (`real`); `icon` has the fields `name`,
// `flags`, `mesh_name`, `scale`, `value` and `offset` (x, y, z).
// Header only, of no other header, so that the module writer shares it
// without linking the campaign.

namespace zyn::campaign {

template <class Io, class Icon>
void transfer_map_icon_fields(Io& io, Icon& icon)
{
    io.word(icon.name);
    io.integer(icon.flags);
    io.word(icon.mesh_name);
    io.real(icon.scale);
    io.integer(icon.value);
    io.real(icon.offset.x);
    io.real(icon.offset.y);
    io.real(icon.offset.z);
}

}  // namespace zyn::campaign
