/*
 * Checks a client's mission against the server's in two ways. With both in one process, compare
 * looks agents, missiles and objects up by id and allows for what a client cannot match exactly.
 * Across processes, mirror_lines writes a mission as lines of the form "key: facts", and
 * mirror_differences pairs two such lists by key, so both ends have to write the same text. Both
 * ways read the hands through wielded_kinds, and count_sides feeds the casualty text and the
 * mirror lines alike.
 */
#include "battle_mirror.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "mission/agent/agent.h"
#include "mission/mission.h"

namespace zyn::tools {

namespace {

using mission::Agent;
using mission::Mission;

// A place travels as a 20 m cell and an offset in it truncated to
// hundredths: a client's agent stands up to a hundredth short of the
// server's, plus the rounding of floats some hundred metres out.
constexpr float kPositionTolerance = 0.01f + 1e-4f;

// The item kinds the two hands wield (-1 an empty hand).
std::array<int32_t, mission::kHandCount> wielded_kinds(const Agent& agent)
{
    std::array<int32_t, mission::kHandCount> kinds{-1, -1};
    for (size_t hand = 0; hand < kinds.size(); ++hand) {
        const int32_t slot = agent.wielded[hand];
        if (slot >= 0 && slot < mission::kWeaponSlotCount)
            kinds[hand] = agent.items[static_cast<size_t>(slot)].kind;
    }
    return kinds;
}

std::string wielding(const Agent& agent)
{
    const std::array<int32_t, mission::kHandCount> kinds = wielded_kinds(agent);
    return "slots " + std::to_string(agent.wielded[0]) + ", " + std::to_string(agent.wielded[1]) + " of kinds " +
           std::to_string(kinds[0]) + ", " + std::to_string(kinds[1]);
}

// A server's missile whose end the mission decided in the battle's last
// frame has not told it yet: the next frame's missile step does that, and
// counts the frames until its slot is freed.
bool has_sent_its_end(const mission::Missile& missile)
{
    // Both halves are needed: a missile that has stopped flying with its countdown still at 0 has
    // not been told to clients, so they must still hold it.
    return missile.state != mission::kMissileFlying && missile.removal_countdown > 0;
}

void compare_agent(const Agent& sent, const Agent& got, std::vector<std::string>& differences)
{
    const std::string agent = "agent " + std::to_string(sent.id());
    if (got.troop != sent.troop || got.kind != sent.kind)
        differences.push_back(agent + " is another troop or kind");
    if (got.team != sent.team)
        differences.push_back(agent + " is on team " + std::to_string(got.team) + " (the server's " +
                              std::to_string(sent.team) + ")");
    if (got.is_alive() != sent.is_alive())
        differences.push_back(agent + (sent.is_alive() ? " fell" : " stands"));
    if (got.rider != sent.rider || got.mount != sent.mount)
        differences.push_back(agent + " rides or carries another");
    // Slots and kinds are both compared: the same slot holding another kind shows only in the
    // kinds, the same kind moved to another slot only in the slots.
    if (got.wielded != sent.wielded || wielded_kinds(got) != wielded_kinds(sent))
        differences.push_back(agent + " wields " + wielding(got) + " (the server's " + wielding(sent) + ")");
    // The test is per axis, not on the distance: 0.010 m off on x, y and z at once still passes,
    // while 0.011 m on one axis is reported.
    if (std::fabs(got.position.x - sent.position.x) > kPositionTolerance ||
        std::fabs(got.position.y - sent.position.y) > kPositionTolerance ||
        std::fabs(got.position.z - sent.position.z) > kPositionTolerance) {
        char place[160];
        std::snprintf(place, sizeof place, " stands elsewhere (%.3f, %.3f, %.3f; the server's %.3f, %.3f, %.3f)",
                      static_cast<double>(got.position.x), static_cast<double>(got.position.y),
                      static_cast<double>(got.position.z), static_cast<double>(sent.position.x),
                      static_cast<double>(sent.position.y), static_cast<double>(sent.position.z));
        differences.push_back(agent + place);
    }
}

// A mirror line's key: what it is about ("agent 12", "sides", "end").
std::string key_of(const std::string& line) { return line.substr(0, line.find(':')); }

// Indexes lines by the text before their first colon: "sides: team 0: 5 alive" goes under "sides".
// Of two lines with one key the later replaces the earlier. The map sorts keys as text, so "agent
// 10" comes before "agent 2".
std::map<std::string, std::string> by_key(const std::vector<std::string>& lines)
{
    std::map<std::string, std::string> keyed;
    for (const std::string& line : lines)
        keyed[key_of(line)] = line;
    return keyed;
}

}  // namespace

std::array<SideCount, kSides> count_sides(const Mission& m)
{
    std::array<SideCount, kSides> sides{};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        // Horses and agents outside the two teams are left out, which also keeps the index into
        // sides within range.
        if (!agent.is_human() || agent.team < 0 || agent.team >= kSides)
            continue;
        SideCount& side = sides[static_cast<size_t>(agent.team)];
        ++side.men;
        side.alive += agent.is_alive() ? 1 : 0;
        side.killed += agent.status == mission::kAgentKilled ? 1 : 0;
        side.wounded += agent.status == mission::kAgentWounded ? 1 : 0;
    }
    return sides;
}

// Includes the fallen whose bodies are still in the pool, so for the starting strength it must be
// taken before any body leaves.
SideMen count_men(const Mission& m)
{
    const std::array<SideCount, kSides> sides = count_sides(m);
    return {sides[0].men, sides[1].men};
}

std::string casualties(const Mission& m, const SideMen& men)
{
    const std::array<SideCount, kSides> sides = count_sides(m);
    std::string line;
    for (int32_t team = 0; team < kSides; ++team) {
        const auto t = static_cast<size_t>(team);
        // The fallen are worked out from the men handed in, not from the bodies in the pool: 50
        // men at the start and 32 alive give 18 fallen, even if only 10 bodies remain.
        line += (team > 0 ? "; team " : "team ") + std::to_string(team) + ": " + std::to_string(men[t]) + " men, " +
                std::to_string(men[t] - sides[t].alive) + " fallen, " + std::to_string(sides[t].alive) + " alive";
    }
    return line;
}

const char* battle_end(const std::array<SideCount, kSides>& sides)
{
    // Both sides empty has to be tested first, or the next test would name team 0 alone. A team
    // that never had a man also counts as having no live agent.
    if (sides[0].alive == 0 && sides[1].alive == 0)
        return "neither team has a live agent";
    if (sides[0].alive == 0)
        return "team 0 has no live agent";
    if (sides[1].alive == 0)
        return "team 1 has no live agent";
    return "both teams stand";
}

// Live here means holding a slot in the agent pool: horses and fallen bodies are counted too.
int32_t count_live_agents(const Mission& m)
{
    int32_t n = 0;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id))
        ++n;
    return n;
}

std::vector<std::string> compare(const Mission& server, const Mission& client, int32_t kind_bits, int32_t& narrow_kinds)
{
    narrow_kinds = 0;
    // The largest kind the field carries: with kind_bits 10 it is 1023. The shift is done in int,
    // so kind_bits has to stay at 30 or below.
    const int32_t largest_kind = (1 << kind_bits) - 1;
    std::vector<std::string> differences;
    // This pass finds agents the client lacks or holds differently, the next one ids that only the
    // client has. Both rest on an agent having the same id in the two missions.
    for (int32_t id = server.agent_pool.first_live_index(); id < server.agent_pool.count_in_use();
         server.agent_pool.next_live_index(id)) {
        if (!client.is_live_agent(id))
            differences.push_back("agent " + std::to_string(id) + " is missing");
        else
            compare_agent(server.get_agent(id), client.get_agent(id), differences);
    }
    for (int32_t id = client.agent_pool.first_live_index(); id < client.agent_pool.count_in_use();
         client.agent_pool.next_live_index(id))
        if (!server.is_live_agent(id))
            differences.push_back("agent " + std::to_string(id) + " is one too many");
    for (int32_t id = server.missile_pool.first_live_index(); id < server.missile_pool.count_in_use();
         server.missile_pool.next_live_index(id)) {
        const mission::Missile& missile = const_cast<Mission&>(server).get_missile(id);
        // A missile whose end was sent and whose slot waits to be freed is gone on clients.
        if (!has_sent_its_end(missile) && !client.is_live_missile(id))
            differences.push_back("missile " + std::to_string(id) + " is missing");
    }
    for (int32_t id = client.missile_pool.first_live_index(); id < client.missile_pool.count_in_use();
         client.missile_pool.next_live_index(id)) {
        // The live check comes first, so get_missile is asked only for an id the server has in
        // use. A missile whose end was sent counts as gone, so a client still holding it is
        // reported.
        const bool flying_there = server.is_live_missile(id) &&
                                  !has_sent_its_end(const_cast<Mission&>(server).get_missile(id));
        if (!flying_there)
            differences.push_back("missile " + std::to_string(id) + " still flies");
    }
    for (int32_t id = server.mission_object_pool.first_live_index(); id < server.mission_object_pool.count_in_use();
         server.mission_object_pool.next_live_index(id)) {
        const mission::MissionObject& object = server.get_mission_object(id);
        if (!object.added_in_mission)
            continue;
        // The client's object is read only once its id is known to be live, and a kind too wide
        // for the field is counted only when the type agrees. With 10 bits, kind 1500 adds to
        // narrow_kinds, while kind 900 is compared.
        if (!client.is_live_mission_object(id))
            differences.push_back("object " + std::to_string(id) + " (type " + std::to_string(object.type) + ", kind " +
                                  std::to_string(object.kind) + ") is missing");
        else if (client.get_mission_object(id).type != object.type ||
                 (object.kind <= largest_kind && client.get_mission_object(id).kind != object.kind))
            differences.push_back("object " + std::to_string(id) + " is another kind (type " +
                                  std::to_string(client.get_mission_object(id).type) + ", kind " +
                                  std::to_string(client.get_mission_object(id).kind) + " for " +
                                  std::to_string(object.type) + ", " + std::to_string(object.kind) + ")");
        else if (object.kind > largest_kind)
            ++narrow_kinds;
    }
    return differences;
}

// Each line starts with a key no other line shares, which mirror_differences needs to pair them.
// Positions and missiles are not written, so a check by lines does not cover them.
std::vector<std::string> mirror_lines(const Mission& m)
{
    std::vector<std::string> lines;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        lines.push_back("agent " + std::to_string(id) + ": troop " + std::to_string(agent.troop) + ", team " +
                        std::to_string(agent.team) + (agent.is_human() ? ", human" : ", horse") +
                        (agent.is_alive() ? ", alive" : ", fallen") + ", rider " + std::to_string(agent.rider) +
                        ", mount " + std::to_string(agent.mount) + ", wields " + wielding(agent));
    }
    const std::array<SideCount, kSides> sides = count_sides(m);
    lines.push_back("sides: team 0: " + std::to_string(sides[0].alive) +
                    " alive; team 1: " + std::to_string(sides[1].alive) + " alive");
    lines.push_back(std::string("end: ") + battle_end(sides));
    return lines;
}

std::vector<std::string> mirror_differences(const std::vector<std::string>& theirs,
                                            const std::vector<std::string>& mine)
{
    const std::map<std::string, std::string> server = by_key(theirs);
    const std::map<std::string, std::string> client = by_key(mine);
    std::vector<std::string> differences;
    for (const auto& [key, line] : server) {
        // Lines under one key are compared as whole text. The report cuts the key from the
        // server's line: "agent 12" is 8 characters, and 2 more skip the colon and space, so every
        // line needs ": " after its key.
        const auto found = client.find(key);
        if (found == client.end())
            differences.push_back(key + " is missing");
        else if (found->second != line)
            differences.push_back(found->second + " (the server's " + line.substr(key.size() + 2) + ")");
    }
    for (const auto& [key, line] : client)
        if (server.find(key) == server.end())
            differences.push_back(key + " is one too many");
    return differences;
}

}  // namespace zyn::tools
