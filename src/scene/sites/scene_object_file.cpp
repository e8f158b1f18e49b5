/*
 * Turns a scene-object file's bytes into a SceneObjectFile and back. The layout is an optional
 * mark and version, the counted records, a navigation block from version 4 on, and ground paint
 * behind its own magic. Parsing runs one ByteCursor through these in order, so reader and writer
 * must agree on every field and on the version that adds it. Both embedded blocks are checked
 * while parsing but kept as raw bytes, and saving writes them back unchanged.
 */
#include "scene/sites/scene_object_file.h"

#include "core/files/binary_file_writer.h"
#include "core/log/log.h"
#include "core/user/user_file_writer.h"
#include "scene/navigation/nav_mesh_blob.h"
#include "scene/sites/byte_cursor.h"
#include "scene/terrain/ground_paint.h"

namespace zyn::scene {

namespace {

// A record's bytes besides its name's: kind, id, unused, frame, name count, variation 1.
constexpr size_t kRecordBytesVersion0 = 4 + 4 + 4 + 48 + 4 + 4;

size_t min_record_bytes(int32_t version)
{
    // The size of a record with an empty name: 68 bytes in versions 0 and 1, 72 in version 2, 84
    // from version 3 on. A field added to read_record must be counted here too.
    return kRecordBytesVersion0 + (version >= 2 ? 4 : 0) + (version >= 3 ? 12 : 0);
}

void read_frame(ByteCursor& cursor, core::Position& frame)
{
    // Four rows of three floats make the 48 bytes counted above; w is not in the file and keeps
    // its value.
    for (core::Vec4* row : {&frame.s, &frame.f, &frame.u, &frame.origin}) {
        row->x = cursor.read_float();
        row->y = cursor.read_float();
        row->z = cursor.read_float();
    }
}

void write_frame(core::BinaryFileWriter& writer, const core::Position& frame)
{
    for (const core::Vec4* row : {&frame.s, &frame.f, &frame.u, &frame.origin}) {
        writer.write_float(row->x);
        writer.write_float(row->y);
        writer.write_float(row->z);
    }
}

void read_record(ByteCursor& cursor, int32_t version, SceneObjectRecord& record)
{
    record.kind = cursor.read_int();
    record.kind_id = cursor.read_int();
    // The unused int is read only to step over it; without this the frame would start four bytes
    // early.
    cursor.read_int();
    read_frame(cursor, record.frame);
    cursor.read_string(record.name);
    record.variation_1 = cursor.read_int();
    // In older files the fields below are absent and the record keeps the values it was
    // constructed with.
    if (version >= 2)
        record.variation_2 = cursor.read_int();
    if (version >= 3) {
        record.scale.x = cursor.read_float();
        record.scale.y = cursor.read_float();
        record.scale.z = cursor.read_float();
    }
}

// A block: int32 byte count n, then n bytes.
void read_block(ByteCursor& cursor, std::vector<uint8_t>& block, const char* what)
{
    const int32_t count = cursor.read_int();
    if (!cursor.expect_items(count, 1, what))
        return;
    if (const uint8_t* bytes = cursor.take(static_cast<size_t>(count)))
        block.assign(bytes, bytes + count);
}

}  // namespace

SceneObjectParse parse_scene_object_file(const uint8_t* bytes, size_t size, SceneObjectFile& file)
{
    SceneObjectParse result;
    ByteCursor cursor(bytes, size);
    // Filled apart from the caller's file and moved there only at the end, so a failed parse
    // leaves that file untouched.
    SceneObjectFile read;
    int32_t count = cursor.read_int();
    read.version = 0;
    // Without the mark, the first int is already the object count and the file is version 0.
    if (count == kSceneObjectFileMark) {
        read.version = cursor.read_int();
        count = cursor.read_int();
    }
    // Checked before the resize, so a damaged count cannot ask for a huge array: 720 bytes left in
    // a version 2 file allow at most 10 records. Long names can still run past the end, hence the
    // ok() test in the loop.
    if (cursor.expect_items(count, min_record_bytes(read.version), "object count past the end of the file")) {
        read.objects.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && cursor.ok(); ++i)
            read_record(cursor, read.version, read.objects[static_cast<size_t>(i)]);
    }
    core::EngineString block_error;
    if (read.version >= 4) {
        read_block(cursor, read.nav_mesh, "navigation block past the end of the file");
        if (cursor.ok() && !check_nav_mesh_blob(read.nav_mesh.data(), read.nav_mesh.size(), block_error))
            cursor.fail("damaged navigation block");
    }
    if (cursor.ok() && cursor.remaining() > 0) {
        // Fewer than four bytes cannot hold the magic: they count as a wrong one.
        if (cursor.remaining() < 4 || cursor.read_uint() != kGroundPaintMagic) {
            // Not a failure: the parse still succeeds, without ground paint, and the flag tells
            // the caller.
            result.bad_paint_magic = true;
        } else {
            read.has_ground_paint = true;
            read_block(cursor, read.ground_paint, "ground paint past the end of the file");
            GroundPaint check;
            if (cursor.ok() && !check.read(read.ground_paint.data(), read.ground_paint.size(), block_error))
                cursor.fail("damaged ground paint");
        }
    }
    if (!cursor.ok()) {
        result.error = core::EngineString::format("%s at byte %zu", cursor.failure(), cursor.failure_position());
        if (!block_error.empty())
            result.error.append_format(" (%s)", block_error.c_str());
        result.bad_paint_magic = false;
        return result;
    }
    file = std::move(read);
    result.ok = true;
    return result;
}

void write_scene_object_file(const SceneObjectFile& file, std::vector<uint8_t>& bytes)
{
    core::BinaryFileWriter writer;
    const int32_t count = static_cast<int32_t>(file.objects.size());
    // The version also picks the fields below, so a value the version does not carry, such as
    // scale in version 2, is not saved.
    if (file.version != 0) {
        writer.write_int(kSceneObjectFileMark);
        writer.write_int(file.version);
    }
    writer.write_int(count);
    for (const SceneObjectRecord& record : file.objects) {
        writer.write_int(record.kind);
        writer.write_int(record.kind_id);
        writer.write_int(0);
        write_frame(writer, record.frame);
        writer.write_token(record.name);
        writer.write_int(record.variation_1);
        if (file.version >= 2)
            writer.write_int(record.variation_2);
        if (file.version >= 3) {
            writer.write_float(record.scale.x);
            writer.write_float(record.scale.y);
            writer.write_float(record.scale.z);
        }
    }
    // An empty block still writes its zero count, since the reader expects one from version 4 on.
    if (file.version >= 4) {
        writer.write_int(static_cast<int32_t>(file.nav_mesh.size()));
        for (uint8_t byte : file.nav_mesh)
            writer.write_uint8(byte);
    }
    if (file.has_ground_paint) {
        writer.write_uint(kGroundPaintMagic);
        writer.write_int(static_cast<int32_t>(file.ground_paint.size()));
        for (uint8_t byte : file.ground_paint)
            writer.write_uint8(byte);
    }
    // Copied by length, because the binary data may hold zero bytes that would end a C string
    // early.
    const core::EngineString& buffer = writer.get_buffer();
    const auto* first = reinterpret_cast<const uint8_t*>(buffer.c_str());
    bytes.assign(first, first + buffer.get_length());
}

bool save_scene_object_file(const core::EngineString& path, const SceneObjectFile& file)
{
    std::vector<uint8_t> bytes;
    write_scene_object_file(file, bytes);
    // Whole or not at all: the user's old file stays until the new one is
    // complete on the disk.
    return core::save_user_file(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace zyn::scene
