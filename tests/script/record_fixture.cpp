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

namespace zyn::script {

namespace {

resources::MetaMesh* as_meta_mesh(FakeRecordResources::Mesh* mesh) { return reinterpret_cast<resources::MetaMesh*>(mesh); }
FakeRecordResources::Mesh* as_fake(resources::MetaMesh* mesh) { return reinterpret_cast<FakeRecordResources::Mesh*>(mesh); }

void widen(core::Vec3& min, core::Vec3& max, const core::Vec3& other_min, const core::Vec3& other_max)
{
    min = {std::min(min.x, other_min.x), std::min(min.y, other_min.y), std::min(min.z, other_min.z)};
    max = {std::max(max.x, other_max.x), std::max(max.y, other_max.y), std::max(max.z, other_max.z)};
}

}  // namespace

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
    if (version > 1)
        out << "third ";
    out << flags << ' ' << (site | (entry << 16)) << " 0 " << faction << " 0 0\n";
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

resources::MetaMesh* FakeRecordResources::create_meta_mesh(const core::EngineString& name, bool)
{
    created.emplace_back(name.c_str());
    if (!meshes_loaded)
        return nullptr;
    auto* mesh = new Mesh();
    mesh->name = name.c_str();
    const auto found = meshes.find(name.c_str());
    if (found != meshes.end()) {
        mesh->min = found->second.first;
        mesh->max = found->second.second;
        mesh->has_bounds = true;
    }
    ++meshes_alive;
    return as_meta_mesh(mesh);
}

resources::MetaMesh* FakeRecordResources::create_empty_meta_mesh(const core::EngineString& name)
{
    ++meshes_alive;
    auto* mesh = new Mesh();
    mesh->name = std::string("empty ") + name.c_str();
    return as_meta_mesh(mesh);
}

resources::MetaMesh* FakeRecordResources::copy_meta_mesh(const resources::MetaMesh& mesh)
{
    ++meshes_alive;
    auto* copy = new Mesh(mesh_of(&mesh));
    copy->name = "copy of " + copy->name;
    return as_meta_mesh(copy);
}

void FakeRecordResources::destroy_meta_mesh(resources::MetaMesh* mesh)
{
    --meshes_alive;
    delete as_fake(mesh);
}

bool FakeRecordResources::get_meta_mesh_bounds(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max)
{
    const Mesh& fake = mesh_of(&mesh);
    if (!fake.has_bounds)
        return false;
    min = fake.min;
    max = fake.max;
    return true;
}

void FakeRecordResources::widen_by_lod_boxes(const resources::MetaMesh& mesh, core::Vec3& min, core::Vec3& max)
{
    const Mesh& fake = mesh_of(&mesh);
    if (fake.has_bounds)
        widen(min, max, fake.min, fake.max);
}

void FakeRecordResources::fit_item_picture(resources::MetaMesh& mesh, const core::Position&, float scale, float size)
{
    fits.push_back({mesh_of(&mesh).name, scale, size});
}

resources::BodyResource* FakeRecordResources::find_body_resource(const core::EngineString& name)
{
    if (bodies.find(name.c_str()) == bodies.end())
        return nullptr;
    std::string& stored = m_body_names[name.c_str()];
    stored = name.c_str();
    return reinterpret_cast<resources::BodyResource*>(&stored);
}

resources::BodyResource* FakeRecordResources::first_body_resource()
{
    return bodies.empty() ? nullptr : find_body_resource(core::EngineString(bodies.begin()->first.c_str()));
}

const std::string& FakeRecordResources::body_name_of(const resources::BodyResource* body)
{
    return *reinterpret_cast<const std::string*>(body);
}

bool FakeRecordResources::get_body_box(const resources::BodyResource& body, core::Vec3& min, core::Vec3& max)
{
    const auto& box = bodies.at(body_name_of(&body));
    min = box.first;
    max = box.second;
    return true;
}

resources::Body* FakeRecordResources::copy_body_shape(const resources::BodyResource& body)
{
    ++shapes_alive;
    return reinterpret_cast<resources::Body*>(new std::string(body_name_of(&body)));
}

void FakeRecordResources::destroy_body_shape(resources::Body* shape)
{
    --shapes_alive;
    delete reinterpret_cast<std::string*>(shape);
}

resources::Skeleton* FakeRecordResources::find_skeleton(const core::EngineString& name)
{
    const auto found = std::find(skeletons.begin(), skeletons.end(), name.c_str());
    return found != skeletons.end() ? reinterpret_cast<resources::Skeleton*>(&*found) : nullptr;
}

void RecordTest::SetUp()
{
    ScriptTest::SetUp();
    m_saved_rand_state = core::crt_rand_state();
    item_modifiers().fill(ItemModifier());
    skills().fill(Skill());
    core::crt_srand(1);
    set_record_resources(&m_resources);
}

void RecordTest::TearDown()
{
    // The tables give their meshes back to the fake while it still exists.
    module_record_arrays().free_module_records();
    clear_troops();
    set_record_resources(nullptr);
    item_modifiers().fill(ItemModifier());
    skills().fill(Skill());
    core::crt_set_rand_state(m_saved_rand_state);
    EXPECT_EQ(m_resources.meshes_alive, 0) << "every meta mesh given back";
    EXPECT_EQ(m_resources.shapes_alive, 0) << "every body shape given back";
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

bool RecordTest::logged(const std::string& text) const
{
    const std::vector<std::string>& lines = log_lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

}  // namespace zyn::script
