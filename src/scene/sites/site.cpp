/*
 * Reads site records from text, turns them back into one fixed text for a checksum, and loads the
 * objects placed in a site. read() takes the words in an order that is_complete_record() walks
 * without storing anything and get_text_form() largely repeats, so a change of the layout touches
 * all three. The checksum is cached in record_crc until that is set to 0. compute_sco_crc() picks
 * the scene-object file; load_scene_objects() calls it when no path was chosen yet, then parses
 * the file, resolves each object's kind and hands the navigation and paint bytes to the caller.
 */
#include "scene/sites/site.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "core/files/binary_file_reader.h"
#include "core/files/current_module.h"
#include "core/files/file_crc32.h"
#include "core/files/text_file_reader.h"
#include "core/log/log.h"
#include "core/os_helpers.h"
#include "core/user/user_paths.h"
#include "scene/sites/scene_object_kinds.h"

namespace zyn::scene {

namespace {

// The id with control characters shown as '?', for messages.
core::EngineString printable(const core::EngineString& text)
{
    core::EngineString shown;
    for (int32_t i = 0; i < text.get_length(); ++i) {
        // Where char is signed, bytes from 128 up would be negative without this cast and would be
        // shown as '?'.
        const auto c = static_cast<unsigned char>(text[i]);
        shown.append_char(c < 32 || c == 127 ? '?' : static_cast<char>(c));
    }
    return shown;
}

// Keeps a corner or the water level of a site (metres) a finite number
// within kMaxSiteCoordinate of the origin, saying so with the file and the
// site: not a number becomes 0, anything larger is clamped.
void keep_site_coordinate(const core::TextFileReader& reader, const core::EngineString& id, const char* field,
                          float& value)
{
    if (std::isfinite(value) && std::fabs(value) <= kMaxSiteCoordinate)
        return;
    // Not a number is handled apart because clamp works by comparisons, which are all false for
    // it, so it would come through unchanged. Infinities do clamp: minus infinity becomes -100000.
    const float kept = std::isnan(value) ? 0.0f : std::clamp(value, -kMaxSiteCoordinate, kMaxSiteCoordinate);
    core::log_warning("%s, site %s: %s %g is not a coordinate within %g m; %g is used", reader.get_path().c_str(),
                      printable(id).c_str(), field, static_cast<double>(value), static_cast<double>(kMaxSiteCoordinate),
                      static_cast<double>(kept));
    value = kept;
}

}  // namespace

bool is_safe_site_id(const core::EngineString& id)
{
    // The empty test must come first, as id[0] is read next. Refusing a leading dot also refuses
    // "." and "..", which name folders.
    if (id.empty() || id[0] == '.')
        return false;
    for (int32_t i = 0; i < id.get_length(); ++i) {
        const auto c = static_cast<unsigned char>(id[i]);
        if (c < 32 || c == 127 || std::strchr("/\\:*?\"<>|", c) != nullptr)
            return false;
    }
    return true;
}

namespace {

// The words of one site record in read()'s order: id, name, flags, mesh,
// body, four corners, water level, terrain code; then the passages, the
// extra values and the outer terrain, each list after its count.
constexpr int32_t kSiteRecordLeadingWords = 11;

// The next blank-separated word of `text` from `at`; empty at the end.
std::string_view next_site_word(std::string_view text, size_t& at)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (at < text.size() && blank(text[at]))
        ++at;
    const size_t start = at;
    while (at < text.size() && !blank(text[at]))
        ++at;
    return text.substr(start, at - start);
}

// A count word of the record: a whole decimal number from 0 to `most`.
bool read_site_count(std::string_view text, size_t& at, int32_t most, int32_t& count)
{
    const std::string_view word = next_site_word(text, at);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
    // from_chars stops at the first character that is no digit, so the end test is what refuses
    // "12x". It accepts a minus sign, hence the lower bound.
    return !word.empty() && error == std::errc() && end == word.data() + word.size() && count >= 0 && count <= most;
}

}  // namespace

bool Site::is_complete_record(std::string_view text)
{
    // The shortest record has 14 words: the 11 leading ones, two counts of 0 and the outer
    // terrain.
    size_t at = 0;
    for (int32_t i = 0; i < kSiteRecordLeadingWords; ++i)
        if (next_site_word(text, at).empty())
            return false;
    // A count beyond the words the text could hold is no record either.
    const int32_t most_words = static_cast<int32_t>(std::min<size_t>(text.size(), INT32_MAX));
    // The first pass covers the passages, the second the extra values. The second has no limit of
    // 16 because read() accepts more values and drops the surplus.
    for (const int32_t most : {kMaxSitePassages, most_words}) {
        int32_t count = 0;
        if (!read_site_count(text, at, most, count))
            return false;
        for (int32_t i = 0; i < count; ++i)
            if (next_site_word(text, at).empty())
                return false;
    }
    return !next_site_word(text, at).empty();
}

void Site::read(core::TextFileReader& reader)
{
    for (SiteEntrySlot& slot : entry_slots) {
        slot.values.clear();
        slot.teams.clear();
        slot.groups.clear();
    }
    reader.read_string(id);
    reader.read_string(name);
    reader.read_int(flags);
    reader.read_string(mesh_name);
    reader.read_string(body_name);
    reader.read_float(area_min_x);
    reader.read_float(area_min_y);
    reader.read_float(area_max_x);
    reader.read_float(area_max_y);
    reader.read_float(water_level);
    keep_site_coordinate(reader, id, "area min x", area_min_x);
    keep_site_coordinate(reader, id, "area min y", area_min_y);
    keep_site_coordinate(reader, id, "area max x", area_max_x);
    keep_site_coordinate(reader, id, "area max y", area_max_y);
    keep_site_coordinate(reader, id, "water level", water_level);
    reader.read_string(terrain_code);

    int32_t passage_count = 0;
    reader.read_int(passage_count);
    if (passage_count > kMaxSitePassages)
        core::fatal_error("Number of passages for site %s exceeds %d.", id.c_str(), kMaxSitePassages);
    // The passages are read only to bring the reader to the extra value count. A negative count
    // runs the loop zero times.
    for (int32_t i = 0; i < passage_count; ++i) {
        int32_t dropped = 0;
        reader.read_int(dropped);
    }

    int32_t value_count = 0;
    reader.read_int(value_count);
    extra_value_count = std::clamp(value_count, 0, kMaxSiteExtraValues);
    // The loop runs to the file's own count, not the clamped one, so that the reader arrives at
    // the outer terrain: of 20 values, 16 are stored and 4 are read and dropped.
    for (int32_t i = 0; i < value_count; ++i) {
        int32_t value = 0;
        reader.read_int(value);
        if (i < kMaxSiteExtraValues)
            extra_values[static_cast<size_t>(i)] = value;
    }
    reader.read_string(outer_terrain);
    // The checksum of an earlier record is dropped, so get_record_crc() computes it anew from
    // these fields.
    record_crc = 0;
}

core::EngineString Site::get_text_form() const
{
    // Pieces appended whole: no name is ever cut, whatever its length.
    core::EngineString text;
    // get_record_crc() hashes this text, so every blank, line feed and number format counts:
    // another separator would give the same site another checksum.
    for (const core::EngineString* word : {&id, &name}) {
        text.append(*word);
        text.append_char(' ');
    }
    text.append(core::EngineString(flags));
    for (const core::EngineString* word : {&mesh_name, &body_name}) {
        text.append_char(' ');
        text.append(*word);
    }
    // EngineString's "%f" prints in the "C" locale whatever the process locale is.
    for (float value : {area_min_x, area_min_y, area_max_x, area_max_y, water_level}) {
        text.append_char(' ');
        text.append(core::EngineString(value));
    }
    text.append_char(' ');
    text.append(terrain_code);
    text.append_cstr("\n0\n");  // no passages are kept
    text.append(core::EngineString(extra_value_count));
    for (int32_t i = 0; i < extra_value_count; ++i) {
        text.append_char(' ');
        text.append(core::EngineString(extra_values[static_cast<size_t>(i)]));
    }
    text.append_char('\n');
    text.append(outer_terrain);
    return text;
}

uint64_t Site::get_record_crc()
{
    // 0 doubles as the mark for "not computed", so a text whose CRC-32 really is 0 is just hashed
    // again on each call. Code that changes a field after the first call must set record_crc to 0
    // for the change to count.
    if (record_crc == 0) {
        const core::EngineString text = get_text_form();
        record_crc = core::bytes_crc32(text.c_str(), static_cast<size_t>(text.get_length()));
    }
    return record_crc;
}

void Site::compute_sco_crc(bool prefer_user_folder)
{
    // The path is emptied first because the fallback below tests it. The flag is set before the id
    // check so that load_scene_objects() does not search again for an id that was refused.
    sco_path.clear();
    sco_crc = 0;
    sco_path_resolved = true;
    if (!is_safe_site_id(id)) {
        core::log_warning_once("Site id \"%s\" cannot name a file: its scene object file is not loaded",
                               printable(id).c_str());
        return;
    }
    const core::EngineString file_name = core::EngineString::format("%s.sco", id.c_str());
    if (prefer_user_folder) {
        const core::EngineString user_path = core::get_scene_obj_path(file_name);
        if (!user_path.empty() && core::path_exists(user_path.c_str()))
            sco_path = user_path;
    }
    if (sco_path.empty())
        sco_path = core::module_selection().module_path.concat(
            core::EngineString::format("SceneObj\\%s", file_name.c_str()));
    sco_crc = core::file_crc32(sco_path);
}

bool Site::load_scene_objects(std::vector<uint8_t>& nav_mesh, std::vector<uint8_t>& ground_paint)
{
    // Without an earlier choice the module's file is taken. A path chosen before is kept, so a
    // caller that wants the per-user file must call compute_sco_crc(true) before this.
    if (!sco_path_resolved)
        compute_sco_crc(false);
    core::BinaryFileReader reader;
    if (sco_path.empty() || !reader.open(sco_path))
        return false;
    const core::EngineString& bytes = reader.get_buffer();
    SceneObjectFile file;
    const SceneObjectParse parse = parse_scene_object_file(reinterpret_cast<const uint8_t*>(bytes.c_str()),
                                                           static_cast<size_t>(bytes.get_length()), file);
    if (!parse.ok) {
        core::log_warning_on_screen("Scene object file %s of site %s is damaged (%s); it is not loaded",
                                    sco_path.c_str(), id.c_str(), parse.error.c_str());
        return false;
    }
    for (size_t i = 0; i < file.objects.size(); ++i) {
        SceneObjectRecord& record = file.objects[i];
        resolve_scene_object_kind(record);
        record.index = static_cast<int32_t>(i);
        record.in_use = false;
    }
    // The former vector is replaced, so pointers and references into scene_objects do not survive
    // a load.
    scene_objects = std::move(file.objects);
    if (file.version >= 4)
        nav_mesh = std::move(file.nav_mesh);
    if (file.has_ground_paint)
        ground_paint = std::move(file.ground_paint);
    else if (parse.bad_paint_magic)
        core::log_warning_once("Invalid ground paint magic for site %s", id.c_str());
    return true;
}

void Site::clear_entry_slots()
{
    for (SiteEntrySlot& slot : entry_slots) {
        slot.values.clear();
        slot.teams.clear();
        slot.groups.clear();
        slot.value = kEmptyEntrySlotValue;
    }
}

}  // namespace zyn::scene
