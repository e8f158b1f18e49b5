// zyn_battle: the headless battle runner. It starts the program as zyn2
// does (the program's wiring, its start-up order, the loading window's
// stages) on the headless window and device and the silent mixer, and once
// the module is loaded it takes over the game frame to run a mission
// without windows, then ends the program through its usual shutdown
// (battle_program.h).
//
//   zyn_battle --prepare-only [--module <name>] [--template <id>] [--site <id>]
//   zyn_battle --frames <N> [--module <name>] [--template <id>] [--site <id>]
//   zyn_battle --scripted melee [--frames <N>] [--module <name>] [--template <id>] [--site <id>]
//   zyn_battle --duel [--module <name>] [--template <id>] [--site <id>]
//   zyn_battle --range [--module <name>] [--template <id>] [--site <id>]
//   zyn_battle --pictures <folder> [--frames <N> | --range | --battle ...] [--every <K>] [--riders] [--module <name>]
//   [--template <id>] [--site <id>] zyn_battle --battle [--seed <N>] [--cap-seconds <S>] [--army-scale <K>]
//   [--module <name>] zyn_battle --ai-duel
//   [--frames <N>] [--module <name>] zyn_battle --server [--seed <N>] [--cap-seconds <S>] [--port <P>]
//   [--address <a.b.c.d>] [--players <K>
//   --mirror-file <path>] zyn_battle --join <a.b.c.d:port> --mirror-file <path>
//
// --prepare-only prepares the mission on the template and site (by default
// the Sample's field battle on its battlefield), fills the agent pool with
// the template groups' troop counts, resets and clears the mission, and
// prints what it made at each step. --frames starts the battle between the
// runner's two parties (the player's company against a raiding band, from
// the module's first troops) and lists every agent: team, troop, position
// and equipment; N is the number of frames to run after the start, 0 for
// the start alone; after N frames of 1/60 s it reports the mission clock,
// the frames in which periodic triggers were checked, and every agent's
// lower and upper actions and whether its right hand moved. --scripted
// melee starts the same battle and runs N frames (480 by default) of a
// duel between a human of each side under scripted controls, printing
// their melee and defence states each frame (battle_scripted_melee.cpp).
// --duel starts the same battle and runs a scripted duel of two of its men
// until one falls (battle_duel.h). The game folder is ZYN2_HOME's (else the
// executable's folder), as for zyn2. --range has an archer shoot 10 arrows at
// a dummy 30 m away (battle_range.cpp). --pictures starts the battle as
// --frames does (N frames, 300 unless given) on the OpenGL device without a
// window, and saves pictures of it every K frames (60 unless given) into
// the folder (battle_pictures.h); with --range, pictures of the range's
// arrows in flight; with --battle, of the pitched battle; with --riders,
// each picture is followed by a close view of each team's first rider.
// --battle fights the pitched battle of two AI armies of 50 on the Sample's
// battlefield (K times as many with --army-scale, 1 to 20: 10 gives
// 2 x 500), seeded (1 by default), until a side has no man alive or S
// seconds of battle (600 by default) pass (battle_pitched.h). --ai-duel leaves one swordsman of each army to
// the AI, 20 m apart, for N frames (a minute by default) or until one
// falls, printing their AI state every second (battle_ai_duel.h).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle_scripted_melee.h"

#include "battle_ai_duel.h"
#include "battle_armies.h"
#include "battle_duel.h"
#include "battle_pictures.h"
#include "battle_pitched.h"
#include "battle_program.h"
#include "battle_range.h"
#include "core/tasks/game_clock.h"
#include "mission/mission.h"
#include "mission/mission_campaign.h"
#include "resources/characters/agent_visual.h"
#include "resources/animation/skeleton_animator.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/statement.h"
#include "script/triggers/trigger.h"
#include "script/records/troop.h"

namespace {

using zyn::mission::Agent;
using zyn::mission::Mission;

struct Options {
    std::string module = "Sample";
    std::string template_id = "mt_sample_field_battle";
    std::string site_id = "scn_sample_battlefield";
    bool prepare_only = false;
    int32_t frames = -1;                                       // -1: not asked
    std::string scripted;                                      // "melee": the scripted duel
    bool duel = false;                                         // the scripted duel fought until one falls
    bool range = false;                                        // the archery range
    std::string pictures;                                      // the pictures' folder; empty: no pictures
    int32_t every = -1;                                        // mission frames between pictures; -1: not asked
    bool riders = false;                                       // close views of each team's first rider too
    bool battle = false;                                       // the pitched battle of two AI armies
    bool ai_duel = false;                                      // two swordsmen left to the AI
    uint32_t seed = 1;                                         // the pitched battle's random sequences
    int32_t army_scale = 1;                                    // the pitched battle's armies, times the Sample's
    float cap_seconds = zyn::tools::kDefaultBattleCapSeconds;  // of battle time, above 0
};

constexpr int32_t kScriptedMeleeFrames = 480;
constexpr int32_t kPictureFrames = 300;
constexpr int32_t kPictureEvery = 60;
constexpr float kMaxCapSeconds = 24.0f * 3600.0f;  // a day of battle
constexpr int32_t kMaxArmyScale = 20;              // 1,000 men a side

// The two sides of the runner's battle, standing in for the campaign's
// parties: the player's company (the module's troop 0 leads it and is the
// player) and a raiding band, each a party of stacks of the module's first
// troops. The battle's results (Mission::apply_casualties) stay with them.
constexpr int32_t kCompany = 0;
constexpr int32_t kRaiders = 1;

zyn::mission::MissionCampaign make_runner_campaign()
{
    using zyn::mission::PartyStack;
    const int32_t troops = zyn::script::troop_count();
    auto troop = [troops](int32_t t) { return t < troops ? t : troops - 1; };
    zyn::mission::MissionCampaign runner;
    runner.main_party = kCompany;
    runner.player_troop = troops > 0 ? 0 : -1;
    runner.parties[kCompany].stacks = {PartyStack{troop(0), 1}, PartyStack{troop(1), 30}, PartyStack{troop(3), 15}};
    runner.parties[kRaiders].stacks = {PartyStack{troop(2), 30}, PartyStack{troop(4), 10}};
    return runner;
}

int usage()
{
    std::fprintf(stderr, "usage: zyn_battle --prepare-only | --frames <N> | --scripted melee [--frames <N>] "
                         "| --duel | --range | --pictures <folder> [--frames <N>] [--every <K>] [--riders] "
                         "| --battle [--seed <N>] [--cap-seconds <S>] [--army-scale <K>] | --ai-duel [--frames <N>] "
                         "[--module <name>] [--template <id>] [--site <id>]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& options)
{
    bool seed_given = false;
    bool scale_given = false;
    bool cap_given = false;
    bool place_given = false;  // a template or a site
    bool frames_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool has_value = i + 1 < argc;
        if (word == "--prepare-only")
            options.prepare_only = true;
        else if (word == "--duel")
            options.duel = true;
        else if (word == "--range")
            options.range = true;
        else if (word == "--battle")
            options.battle = true;
        else if (word == "--ai-duel")
            options.ai_duel = true;
        else if (word == "--seed" && has_value) {
            long long seed = 0;
            if (!zyn::tools::parse_whole_number(argv[++i], 0, UINT32_MAX, seed))
                return false;
            options.seed = static_cast<uint32_t>(seed);
            seed_given = true;
        } else if (word == "--army-scale" && has_value) {
            long long scale = 0;
            if (!zyn::tools::parse_whole_number(argv[++i], 1, kMaxArmyScale, scale))
                return false;
            options.army_scale = static_cast<int32_t>(scale);
            scale_given = true;
        } else if (word == "--cap-seconds" && has_value) {
            char* end = nullptr;
            const char* text = argv[++i];
            options.cap_seconds = std::strtof(text, &end);
            if (end == text || *end != '\0' || !(options.cap_seconds > 0.0f && options.cap_seconds <= kMaxCapSeconds))
                return false;
            cap_given = true;
        } else if (word == "--frames" && has_value)
            options.frames = std::atoi(argv[++i]), frames_given = true;
        else if (word == "--module" && has_value)
            options.module = argv[++i];
        else if (word == "--template" && has_value)
            options.template_id = argv[++i], place_given = true;
        else if (word == "--site" && has_value)
            options.site_id = argv[++i], place_given = true;
        else if (word == "--scripted" && has_value)
            options.scripted = argv[++i];
        else if (word == "--pictures" && has_value && argv[i + 1][0] != '\0')
            options.pictures = argv[++i];
        else if (word == "--every" && has_value)
            options.every = std::atoi(argv[++i]);
        else if (word == "--riders")
            options.riders = true;
        else
            return false;
    }
    // The scripted duel is a battle run for its frames (480 unless given).
    if (!options.scripted.empty()) {
        if (options.scripted != "melee" || options.prepare_only)
            return false;
        if (options.frames < 0)
            options.frames = kScriptedMeleeFrames;
    }
    // Pictures are of the battle run for its frames, one every K (from 1).
    if (!options.pictures.empty()) {
        if (options.every == -1)
            options.every = kPictureEvery;
        if (options.every < 1 || options.prepare_only || options.duel || !options.scripted.empty() || options.ai_duel)
            return false;
        if (options.frames < 0 && !options.range && !options.battle)
            options.frames = kPictureFrames;
    } else if (options.every != -1 || options.riders) {
        return false;
    }
    // The seed and the cap are the pitched battle's; the AI duel's frames
    // are its own. Both fight on their own template and site.
    if ((seed_given || cap_given || scale_given) && !options.battle)
        return false;
    if ((options.battle || options.ai_duel) && place_given)
        return false;
    if (options.ai_duel) {
        if (options.prepare_only || options.duel || options.range || options.battle || !options.scripted.empty())
            return false;
        if (frames_given && options.frames < 0)
            return false;
        if (!frames_given)
            options.frames = zyn::tools::kDefaultAiDuelFrames;
        return true;
    }
    // One mode; a frame count is a number from 0.
    const int32_t modes = (options.prepare_only ? 1 : 0) + (options.frames >= 0 ? 1 : 0) + (options.duel ? 1 : 0) +
                          (options.range ? 1 : 0) + (options.battle ? 1 : 0);
    return modes == 1;
}

// Agents in the pool by team, and the pool's bounds.
void print_pools(const Mission& m, const char* when)
{
    int32_t by_team[2] = {0, 0};
    int32_t live = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        ++live;
        const int32_t team = m.get_agent(id).team;
        if (team == 0 || team == 1)
            ++by_team[team];
    }
    std::printf(
        "%s: %d live agents (team 0: %d, team 1: %d), agent pool capacity %d, %d missiles, %d mission objects\n", when,
        live, by_team[0], by_team[1], m.agent_pool.capacity(), m.missile_pool.live_count(),
        m.mission_object_pool.live_count());
}

void print_teams(const Mission& m)
{
    int32_t with_nine = 0;
    for (const zyn::mission::Team& team : m.teams)
        with_nine += team.divisions.size() == static_cast<size_t>(zyn::mission::kTeamDivisionCount) ? 1 : 0;
    std::printf("Teams: %d command groups, %d of them with %d divisions\n", m.team_count(), with_nine,
                zyn::mission::kTeamDivisionCount);
    for (int32_t a = 0; a < zyn::mission::kRelationTeamCount; ++a) {
        std::printf("  team %d relations:", a);
        for (int32_t b = 0; b < zyn::mission::kRelationTeamCount; ++b)
            std::printf(" %2d", m.get_team_relation(a, b));
        std::printf("\n");
    }
}

void print_groups(const zyn::script::MissionTemplate& battle)
{
    std::printf("Template groups: %d\n", battle.group_count());
    for (int32_t i = 0; i < battle.group_count(); ++i) {
        const zyn::script::MissionTemplateGroup& group = battle.groups[static_cast<size_t>(i)];
        const int32_t team = static_cast<int32_t>((group.spawn_flags >> 12) & 7u) - 1;
        std::printf("  group %d: entry point %d, team %d, %d troops, spawn flags 0x%x, %d item overrides\n", i,
                    group.entry_point, team, group.troop_count, group.spawn_flags, group.override_count);
    }
}

// The template and site by id; false (with the message) when either is missing.
bool find_battle(const Options& options, int32_t& template_no, int32_t& site_no)
{
    template_no = zyn::script::find_mission_template_by_id(options.template_id.c_str());
    site_no = zyn::tools::find_site_by_id(options.site_id.c_str());
    if (template_no >= 0 && site_no >= 0)
        return true;
    std::fprintf(stderr, "zyn_battle: %s %s is not in module %s\n", template_no < 0 ? "mission template" : "site",
                 template_no < 0 ? options.template_id.c_str() : options.site_id.c_str(), options.module.c_str());
    return false;
}

// Prepare, fill, reset and clear, printing each step; false when the
// template or site does not exist.
bool prepare_only(const Options& options)
{
    int32_t template_no = -1;
    int32_t site_no = -1;
    if (!find_battle(options, template_no, site_no))
        return false;
    Mission& m = *zyn::mission::mission();
    m.prepare(template_no, site_no, 0, 0, {-1, -1}, 0, 0);
    const zyn::script::MissionTemplate& battle = m.get_template();
    std::printf("Prepared %s (template %d) on %s (site %d), template flags 0x%x\n", battle.id.c_str(), template_no,
                m.get_site().id.c_str(), site_no, m.template_flags);
    print_teams(m);
    print_groups(battle);

    for (const zyn::script::MissionTemplateGroup& group : battle.groups) {
        const int32_t team = static_cast<int32_t>((group.spawn_flags >> 12) & 7u) - 1;
        for (int32_t i = 0; i < group.troop_count; ++i) {
            Agent& agent = m.get_agent(m.agent_pool.allocate());
            agent.reset();
            agent.set_team(team);
            agent.set_command_group(team);
        }
    }
    print_pools(m, "Filled");
    m.reset();
    print_pools(m, "Reset");
    m.clear();
    print_pools(m, "Cleared");
    m.clear();
    print_pools(m, "Cleared again");
    return true;
}

std::string item_list(const Agent& agent)
{
    std::string text;
    for (const zyn::script::ItemSlot& item : agent.items) {
        const zyn::script::ItemKind* kind = item.is_empty() ? nullptr : item.find_kind();
        if (!kind)
            continue;
        text += text.empty() ? "" : ", ";
        text += kind->id.c_str();
    }
    return text.empty() ? "none" : text;
}

// Every live agent: team, troop (or horse item and rider), position, equipment.
void print_agents(const Mission& m)
{
    std::printf("Agents: %d\n", m.agent_pool.live_count());
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        const zyn::core::Vec4& p = agent.position;
        if (agent.is_human()) {
            const zyn::script::Troop* troop = zyn::script::find_troop(agent.troop);
            std::printf("  agent %d: team %d, troop %s, position (%.2f, %.2f, %.2f), equipment: %s\n", id, agent.team,
                        troop ? troop->id.c_str() : "none", p.x, p.y, p.z, item_list(agent).c_str());
        } else {
            const zyn::script::ItemKind* horse = agent.horse_item.find_kind();
            std::printf("  agent %d: horse %s, rider %d, position (%.2f, %.2f, %.2f)\n", id,
                        horse ? horse->id.c_str() : "none", agent.rider, p.x, p.y, p.z);
        }
    }
}

// The world frame of an agent's right-hand bone; false without a skeleton.
bool right_hand_frame(const Agent& agent, zyn::core::Position& frame)
{
    auto* animated = agent.entity ? dynamic_cast<zyn::scene::SkeletonEntityAnimator*>(agent.entity->animator.get())
                                  : nullptr;
    if (!animated || animated->animator().bone_count() <= zyn::resources::kRightHandBone)
        return false;
    frame = agent.entity->frame.transform_to_global(
        animated->animator().get_bone_frame(zyn::resources::kRightHandBone));
    return true;
}

// Every weapon mesh that hangs on a bone of an agent's skeleton: the item,
// whether it is in a hand, the bone, where the mesh stands in the world and
// how far that is from the bone's own world origin, beside the right hand's.
void print_weapon_meshes(const Mission& m)
{
    int32_t in_hand = 0;
    int32_t hanging = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        auto* animated = agent.entity ? dynamic_cast<zyn::scene::SkeletonEntityAnimator*>(agent.entity->animator.get())
                                      : nullptr;
        if (!agent.is_human() || !agent.visual || !animated)
            continue;
        zyn::resources::SkeletonAnimator& skeleton = animated->animator();
        zyn::core::Position hand;
        const bool has_hand = right_hand_frame(agent, hand);
        for (int32_t slot = 0; slot < zyn::mission::kWeaponSlotCount; ++slot) {
            const zyn::resources::VisualSlot& mesh_slot =
                agent.visual->slots[static_cast<size_t>(zyn::resources::kSlotFirstWeapon + slot)];
            const zyn::script::ItemKind* kind = agent.items[static_cast<size_t>(slot)].find_kind();
            if (!kind || !mesh_slot.mesh || mesh_slot.attachment != zyn::resources::VisualAttachment::bone ||
                mesh_slot.bone < 0 || mesh_slot.bone >= skeleton.bone_count() || mesh_slot.mesh->visibility_mask() == 0)
                continue;
            const bool held = agent.wielded[0] == slot || agent.wielded[1] == slot;
            const zyn::core::Position bone = agent.entity->frame.transform_to_global(
                skeleton.get_bone_frame(mesh_slot.bone));
            const zyn::core::Position placed = bone.transform_to_global(mesh_slot.mesh->local_frame);
            const zyn::core::Vec4 apart = placed.origin - bone.origin;
            std::printf("  weapon of agent %d: %s %s on bone %d at (%.3f, %.3f, %.3f), %.3f from the bone; right hand "
                        "at (%.3f, %.3f, %.3f)\n",
                        id, kind->id.c_str(), held ? "in hand" : "carried", mesh_slot.bone, placed.origin.x,
                        placed.origin.y, placed.origin.z,
                        std::sqrt(apart.x * apart.x + apart.y * apart.y + apart.z * apart.z),
                        has_hand ? hand.origin.x : 0.0f, has_hand ? hand.origin.y : 0.0f,
                        has_hand ? hand.origin.z : 0.0f);
            (held ? in_hand : hanging) += 1;
        }
    }
    std::printf("Weapon meshes on bones: %d in hand, %d carried\n", in_hand, hanging);
}

// Whether a periodic (non-event) trigger of the template was checked since
// the stamps were taken: each check restamps its interval timer.
bool periodic_triggers_checked(zyn::script::MissionTemplate& battle, std::vector<uint64_t>& stamps)
{
    bool checked = false;
    stamps.resize(static_cast<size_t>(battle.triggers.count()));
    for (int32_t t = 0; t < battle.triggers.count(); ++t) {
        zyn::script::Trigger& trigger = battle.triggers.get(t);
        if (trigger.is_event_trigger())
            continue;
        checked = checked || trigger.check_timer.start != stamps[static_cast<size_t>(t)];
        stamps[static_cast<size_t>(t)] = trigger.check_timer.start;
    }
    return checked;
}

// The mission frames in which the template's periodic triggers were
// checked. The runner adds a probe that is checked every frame and whose
// condition (0 == 1) never holds, for templates without periodic triggers
// of their own.
struct TriggerWatch {
    std::vector<uint64_t> stamps;
    int32_t first_frame = -1;  // counted from 1, the start's warm-up updates included
    int32_t frames_checked = 0;
};

void watch_periodic_triggers(Mission& m, TriggerWatch& watch)
{
    zyn::script::Trigger probe;
    probe.interval = 0.0f;
    probe.set_clock(zyn::core::kMissionClock);
    zyn::script::Statement never;
    never.opcode_word = zyn::script::kOpEqual;
    never.operand_count = 2;
    never.file_operand_count = 2;
    never.operands[1] = 1;
    probe.conditions.statements.push_back(never);
    (void)m.get_template().triggers.add(probe);
    m.update_listener = [&m, &watch](zyn::mission::MissionUpdateStep step) {
        using zyn::mission::MissionUpdateStep;
        if (step == MissionUpdateStep::periodic_triggers) {
            (void)periodic_triggers_checked(m.get_template(), watch.stamps);
        } else if (step == MissionUpdateStep::missiles && periodic_triggers_checked(m.get_template(), watch.stamps)) {
            ++watch.frames_checked;
            if (watch.first_frame < 0)
                watch.first_frame = m.frame_counter + 1;
        }
    };
}

void unwatch_periodic_triggers(Mission& m)
{
    m.update_listener = nullptr;
    (void)m.get_template().triggers.remove(-1);
}

// Runs the started battle for n frames of a 60 Hz display with idle
// agents and reports the clock, the triggers and the agents' poses.
void run_frames(Mission& m, int32_t n, const TriggerWatch& watch, double clock_at_mission_start)
{
    constexpr float kFrameSeconds = 1.0f / 60.0f;
    const double clock_at_start = static_cast<double>(zyn::core::clock_ticks[zyn::core::kMissionClock]) / 100000.0;
    // Agents spawned during the run have no first frame to compare with.
    const int32_t started_agents = m.agent_pool.count_in_use();
    std::vector<zyn::core::Position> hands(static_cast<size_t>(started_agents));
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        (void)right_hand_frame(m.get_agent(id), hands[static_cast<size_t>(id)]);
    for (int32_t frame = 1; frame <= n; ++frame)
        m.update(kFrameSeconds, true);
    const double clock_now = static_cast<double>(zyn::core::clock_ticks[zyn::core::kMissionClock]) / 100000.0;
    // The start's two warm-up updates ran the mission clock on as any frame
    // does; the battle's own time is counted from its first frame.
    std::printf("Ran %d frames of %.4f s: the mission clock reads %.2f s of battle, %.2f s since the start "
                "(its warm-up updates included); frame counter %d\n",
                n, static_cast<double>(kFrameSeconds), clock_now - clock_at_start, clock_now - clock_at_mission_start,
                m.frame_counter);
    std::printf("Periodic triggers checked in %d of %d mission frames (with the start's), first in frame %d\n",
                watch.frames_checked, m.frame_counter, watch.first_frame);
    int32_t standing = 0;
    int32_t hands_moved = 0;
    int32_t with_hands = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        const int32_t lower = agent.channels[zyn::mission::kLowerChannel].action;
        const zyn::mission::ActionTable& table = agent.get_actions();
        const std::string name = lower >= 0 && lower < table.count() ? table.get(lower).name.c_str() : "none";
        // A stand on foot, in the saddle or of a horse; soldiers who have
        // seen the enemy stand alarmed.
        const auto ends_with = [&name](const std::string& end) {
            return name.size() >= end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
        };
        const bool stands = ends_with("stand") || ends_with("stand_alarmed");
        standing += stands ? 1 : 0;
        zyn::core::Position hand;
        bool moved = false;
        if (agent.is_human() && id < started_agents && right_hand_frame(agent, hand)) {
            ++with_hands;
            moved = hand.differs(hands[static_cast<size_t>(id)]);
            hands_moved += moved ? 1 : 0;
        }
        std::printf("  agent %d: lower action %d %s, upper action %d, right hand %s (%.3f, %.3f, %.3f)\n", id, lower,
                    name.c_str(), agent.channels[zyn::mission::kUpperChannel].action, moved ? "moved" : "still",
                    hand.origin.x, hand.origin.y, hand.origin.z);
    }
    std::printf("Agents playing a stand action: %d of %d; right hands moved: %d of %d\n", standing,
                m.agent_pool.live_count(), hands_moved, with_hands);
}

// The runner's parties after the battle's results reached them.
void print_party_results(const zyn::mission::MissionCampaign& campaign)
{
    for (const auto& [party, record] : campaign.parties) {
        const std::vector<zyn::mission::PartyStack>& stacks = record.stacks;
        for (size_t i = 0; i < stacks.size(); ++i) {
            const zyn::script::Troop* troop = zyn::script::find_troop(stacks[i].troop);
            std::printf("Party %d stack %zu (%s): %d members, %d wounded, %d experience\n", party, i,
                        troop ? troop->id.c_str() : "none", stacks[i].member_count, stacks[i].wounded_count,
                        stacks[i].xp);
        }
    }
}

// Starts the battle between the runner's two parties and lists its agents.
bool start_battle(const Options& options)
{
    int32_t template_no = -1;
    int32_t site_no = -1;
    if (!find_battle(options, template_no, site_no))
        return false;
    Mission& m = *zyn::mission::mission();
    m.campaign = make_runner_campaign();
    // The company's leader dresses from his inventory, as the campaign's equipping would.
    if (zyn::script::Troop* leader = zyn::script::find_troop(m.campaign.player_troop))
        leader->choose_equipment(0, false, false);
    m.prepare(template_no, site_no, 0, 0, {-1, kRaiders}, 0, 1);
    TriggerWatch watch;
    watch_periodic_triggers(m, watch);
    const double clock_before_start = static_cast<double>(zyn::core::clock_ticks[zyn::core::kMissionClock]) / 100000.0;
    zyn::tools::BattlePictures pictures({options.pictures, options.every, options.riders});
    if (!options.pictures.empty())
        pictures.watch_start(m);
    m.start();
    pictures.unwatch_start(m);
    std::printf("Started %s on %s: %d live agents\n", m.get_template().id.c_str(), m.get_site().id.c_str(),
                m.agent_pool.live_count());
    print_agents(m);
    print_weapon_meshes(m);
    bool ran = true;
    if (options.duel) {
        ran = run_duel(m);
        m.apply_casualties();
        print_party_results(m.campaign);
    } else if (!options.scripted.empty())
        ran = run_scripted_melee(m, options.frames);
    else if (!options.pictures.empty())
        ran = zyn::tools::run_pictures(m, pictures, options.frames);
    else if (options.frames > 0)
        run_frames(m, options.frames, watch, clock_before_start);
    unwatch_periodic_triggers(m);
    m.clear();
    m.campaign = {};
    return ran;
}

// The range run on the template and site, with its pictures when asked for.
bool range(const Options& options)
{
    int32_t template_no = -1;
    int32_t site_no = -1;
    zyn::tools::BattlePictures pictures({options.pictures, options.every, options.riders});
    return find_battle(options, template_no, site_no) &&
           zyn::tools::run_range(template_no, site_no, 10, options.pictures.empty() ? nullptr : &pictures);
}

// The pitched battle, with its pictures when asked for.
bool pitched_battle(const Options& options)
{
    zyn::tools::BattlePictures pictures({options.pictures, options.every, options.riders});
    return zyn::tools::run_pitched_battle(options.seed, options.cap_seconds, options.army_scale,
                                          options.pictures.empty() ? nullptr : &pictures);
}

}  // namespace

// --server: the battle of a server and two clients in one process, which
// clients of other processes may join (battle_server.h); --join: such a
// client (battle_join.h).
#include "battle_join.h"
#include "battle_server.h"

int main(int argc, char** argv)
{
    if (zyn::tools::is_server_battle(argc, argv))
        return zyn::tools::server_battle_main(argc, argv);
    if (zyn::tools::is_join_battle(argc, argv))
        return zyn::tools::join_battle_main(argc, argv);
    Options options;
    if (!parse(argc, argv, options))
        return usage();
    // Pictures are drawn by the OpenGL device without a window.
    if (!options.pictures.empty() && !zyn::tools::prepare_pictures(options.pictures))
        return 1;
    return zyn::tools::run_battle_program(
        options.module,
        [&options] {
            return options.prepare_only ? prepare_only(options)
                   : options.range      ? range(options)
                   : options.battle     ? pitched_battle(options)
                   : options.ai_duel    ? zyn::tools::run_ai_duel(options.frames)
                                        : start_battle(options);
        },
        options.pictures.empty() ? "headless" : "egl");
}
