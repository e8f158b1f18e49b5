/*
 * Turns plain structs into record text and runs it through the real readers, so that tests fill
 * the record tables the way a module file does. ItemText and TroopText write their fields in the
 * order the readers take them, and the version decides which optional fields appear. The load
 * helpers put the record count in front and parse the result from a TextFileReader. Around each
 * test, SetUp and TearDown reset the shared tables and the random sequence.
 */
#include "script/record_fixture.h"

#include <algorithm>
#include <sstream>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "core/files/text_file_reader.h"
#include "core/random/crt_random.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/loading/module_record_arrays.h"
#include "script/records/flora_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "support/source_dir.h"

namespace zyn::test_support {

using namespace script;

std::string ItemText::text(int32_t version) const
{
    std::ostringstream out;
    out << id << ' ' << name << ' ' << plural << ' ' << variations.size() << '\n';
    for (const auto& [mesh, mask] : variations)
        out << ' ' << mesh << ' ' << mask << '\n';
    out << flags << ' ' << capabilities << ' ' << price << ' ' << modifiers << ' ' << weight << ' ' << abundance << ' '
        << head_armor << ' ' << body_armor << ' ' << leg_armor << ' ' << difficulty << ' ' << hit_points << ' '
        << speed_rating << ' ' << missile_speed << ' ' << weapon_length << ' ' << max_ammo << ' ' << thrust_damage
        << ' ' << swing_damage << '\n';
    // Version 1 ends with the line above, version 2 adds the triggers, and version 3 puts the
    // factions before them. The faction count is written even when it is 0, because the reader
    // needs it to know how many follow.
    if (version > 2) {
        out << factions.size();
        for (int32_t faction : factions)
            out << ' ' << faction;
        out << '\n';
    }
    if (version > 1)
        out << triggers << '\n';
    return out.str();
}

std::string TroopText::text(int32_t version) const
{
    std::ostringstream out;
    out << id << ' ' << name << ' ' << plural << ' ';
    // Version 2 has one more name field here. Its text is fixed, as no field of the struct holds
    // it.
    if (version > 1)
        out << "third ";
    // Site and entry share one number, with the site in the low 16 bits: site 3 and entry 2 give 3
    // + 131072 = 131075. A site outside 0..65535 would change the entry.
    out << flags << ' ' << (site | (entry << 16)) << " 0 " << faction << " 0 0\n";
    // The record has a fixed number of slots, so unused ones are written as "-1 0" and pairs
    // beyond the last slot are left out.
    for (int32_t i = 0; i < kTroopFileInventorySlots; ++i) {
        if (static_cast<size_t>(i) < inventory.size())
            out << inventory[static_cast<size_t>(i)].first << ' ' << inventory[static_cast<size_t>(i)].second << ' ';
        else
            out << "-1 0 ";
    }
    out << '\n';
    for (int32_t attribute : attributes)
        out << attribute << ' ';
    out << level << '\n';
    for (int32_t proficiency : proficiencies)
        out << proficiency << ' ';
    uint32_t words[kSkillWordCount] = {};
    // Eight skills share a word, four bits each. Skill 10 at level 3 goes into word 1, shifted by
    // 8, which is 0x300 or 768. A level above 15 would spill into the next skill's bits.
    for (const auto& [skill, value] : skills)
        words[skill / 8] |= static_cast<uint32_t>(value) << (4 * (skill % 8));
    for (uint32_t word : words)
        out << word << ' ';
    out << '\n';
    for (uint64_t word : face_key_1)
        out << word << ' ';
    for (uint64_t word : face_key_2)
        out << word << ' ';
    out << '\n';
    return out.str();
}

void RecordTest::SetUp()
{
    ScriptTest::SetUp();
    // Saved before the seeding below, so TearDown can put back the sequence as it was before the
    // test.
    m_saved_rand_state = core::crt_rand_state();
    item_modifiers().fill(ItemModifier());
    skills().fill(Skill());
    // A fixed seed makes every test draw the same random numbers, whatever ran before it.
    core::crt_srand(1);
}

void RecordTest::TearDown()
{
    module_record_arrays().free_module_records();
    clear_troops();
    item_modifiers().fill(ItemModifier());
    skills().fill(Skill());
    core::crt_set_rand_state(m_saved_rand_state);
    ScriptTest::TearDown();
}

void RecordTest::load_item_kinds(const std::vector<ItemText>& items, int32_t version)
{
    std::string text = std::to_string(items.size()) + "\n";
    for (const ItemText& item : items)
        text += item.text(version);
    core::TextFileReader reader;
    open_text(reader, text);
    read_item_kinds(reader, version);
}

void RecordTest::load_troops(const std::string& records, int32_t count, int32_t version)
{
    core::TextFileReader reader;
    open_text(reader, std::to_string(count) + "\n" + records);
    read_troops(reader, version);
}

void RecordTest::set_all_skill_max_levels(int32_t max_level)
{
    for (Skill& skill : skills())
        skill.max_level = max_level;
}

core::EngineString RecordTest::sample_module_path()
{
    return (test_support::source_dir() + "/game/Modules/Sample/").c_str();
}

// Finds the text anywhere within any line of the log, so a line from an earlier step of the test,
// or a longer name that starts the same way, matches too.
bool RecordTest::logged(const std::string& text) const
{
    const std::vector<std::string>& lines = log_lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace zyn::test_support
