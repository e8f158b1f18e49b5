/*
 * Turns the state of a campaign into text and into a single hash, reading the Game without
 * changing it. see_map_events copies the live map events into a plain list, which the state
 * printout and the digest both use. A caller that keeps the list from one frame to the next can
 * pass both to report_map_event_changes, which finds what began and ended by comparing them. Party
 * names are not in the copies; they are looked up when a line is printed. Times come from
 * campaign_hours and go through print_time.
 */
#include "campaign_report.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party.h"
#include "campaign/world_map/world_map.h"
#include "core/tasks/game_clock.h"
#include "script/records/troop.h"

namespace zyn::tools {

namespace {

constexpr double kHoursPerDay = 24.0;
constexpr double kMinutesPerHour = 60.0;
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// The behaviour codes' names, by code; others print as their number.
constexpr std::array<const char*, 12> kBehaviourNames = {
    "hold", "travel to party", "patrol point", "patrol party", "engage", "flee", "travel to point", "in battle",
    "done", "board ship",      "escort",       "flee often",
};

// Code 3 gives "patrol party", while -1 and 12 fall outside the table and give "unknown". The
// caller prints the number beside the name, so an unknown code can still be told apart.
const char* behaviour_name(int32_t code)
{
    return code >= 0 && code < static_cast<int32_t>(kBehaviourNames.size()) ? kBehaviourNames[static_cast<size_t>(code)]
                                                                            : "unknown";
}

// The "?" matters for events that have ended, since a party in them may no longer be found by the
// time the line is printed.
const char* party_name(const campaign::Game& game, int32_t id)
{
    const campaign::Party* party = game.get_party(id);
    return party ? party->get_name().c_str() : "?";
}

const char* event_kind_name(int32_t kind)
{
    return kind == campaign::kMapEventBattle ? "battle" : kind == campaign::kMapEventShip ? "ship" : "event";
}

// "day 2, 14:05" of the hours since the start.
void print_time(double hours)
{
    // Both casts cut off the fraction, so a minute shows only once it is complete. 38.25 hours
    // give day 1 and 14.25 hours, then 855 minutes, printed as "day 2, 14:15" because days are
    // shown from 1.
    const auto day = static_cast<int32_t>(hours / kHoursPerDay);
    const double of_day = hours - day * kHoursPerDay;
    const auto minutes = static_cast<int32_t>(of_day * kMinutesPerHour);
    std::printf("day %d, %02d:%02d", day + 1, minutes / 60, minutes % 60);
}

void print_event(const campaign::Game& game, const SeenMapEvent& event)
{
    std::printf("%s of party %d \"%s\" and party %d \"%s\" at (%.2f, %.2f)", event_kind_name(event.kind), event.party_a,
                party_name(game, event.party_a), event.party_b, party_name(game, event.party_b),
                static_cast<double>(event.x), static_cast<double>(event.y));
}

// The id alone is not enough, because it is a pool index that can be handed out again. The
// position is left out on purpose of the comparison: an event whose position changes still counts
// as the same one.
bool same_event(const SeenMapEvent& a, const SeenMapEvent& b)
{
    return a.id == b.id && a.kind == b.kind && a.party_a == b.party_a && a.party_b == b.party_b;
}

bool contains(const std::vector<SeenMapEvent>& events, const SeenMapEvent& event)
{
    for (const SeenMapEvent& other : events) {
        if (same_event(other, event))
            return true;
    }
    return false;
}

struct PartyTroops {
    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners = 0;
};

// Wounded are counted only in stacks that are not prisoners, and they are not taken off the
// members. Stacks of 10 with 3 wounded, 5 with none and 4 prisoners give 15 members, 3 wounded and
// 4 prisoners.
PartyTroops count_troops(const campaign::Party& party)
{
    PartyTroops troops;
    for (int32_t i = 0; i < party.stack_count; ++i) {
        const campaign::PartyStack& stack = party.get_stack(i);
        if (stack.is_prisoner()) {
            troops.prisoners += stack.count;
        } else {
            troops.members += stack.count;
            troops.wounded += stack.wounded;
        }
    }
    return troops;
}

// Each stack in the party's order, by count and troop id, the prisoners marked.
void print_report_stacks(const campaign::Party& party)
{
    std::printf("    stacks:");
    for (int32_t i = 0; i < party.stack_count; ++i) {
        const campaign::PartyStack& stack = party.get_stack(i);
        const script::Troop* troop = script::find_troop(stack.troop);
        std::printf("%s %d %s%s", i == 0 ? "" : ",", stack.count, troop ? troop->id.c_str() : "?",
                    stack.is_prisoner() ? " (prisoners)" : "");
    }
    std::printf("\n");
}

// A running FNV-1a hash: each byte is mixed in by xor and then multiplied, with 64-bit overflow
// wrapping. The result depends on the order of the calls as well as on the values.
class Fnv {
public:
    void add(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < size; ++i)
            m_hash = (m_hash ^ bytes[i]) * kFnvPrime;
    }
    // Widens every integer to 64 bits, so that each takes eight bytes whatever its own type. The
    // bytes go in as they lie in memory, so the hash depends on the machine's byte order.
    void add_int(int64_t value) { add(&value, sizeof value); }
    // Hashes the exact bits rather than a rounded value, so even the smallest difference in a
    // position changes the digest, and 0.0 and -0.0 count as different. The memcpy reads the bits
    // without breaking the aliasing rules.
    void add_float(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        add(&bits, sizeof bits);
    }
    [[nodiscard]] uint64_t value() const { return m_hash; }

private:
    uint64_t m_hash = kFnvOffset;
};

}  // namespace

double campaign_hours(const campaign::Game& game)
{
    // Both sides become double before the division, which keeps the fraction of an hour that
    // print_time needs.
    return static_cast<double>(campaign::campaign_ticks(game)) / static_cast<double>(core::kClockTicksPerUnit);
}

std::vector<SeenMapEvent> see_map_events(const campaign::Game& game)
{
    std::vector<SeenMapEvent> seen;
    const core::BlockPool<campaign::MapEvent>& events = game.map_events;
    for (int32_t id = events.first_live_index(); id < events.count_in_use(); events.next_live_index(id)) {
        const campaign::MapEvent& event = events.get(id);
        // Everything is copied by value, so the entry can still be printed after a later frame has
        // removed the event from the pool.
        seen.push_back({id, event.kind, event.party_a, event.party_b, event.position.x, event.position.y});
    }
    return seen;
}

void report_map_event_changes(const campaign::Game& game, const std::vector<SeenMapEvent>& before,
                              const std::vector<SeenMapEvent>& now, int32_t& begun, int32_t& ended)
{
    const double hours = campaign_hours(game);
    // Ends are reported before beginnings, so a slot that changes hands within one frame reads as
    // ended, then begun. The hour printed is the one at the time of the call, when the change is
    // noticed.
    for (const SeenMapEvent& event : before) {
        if (contains(now, event))
            continue;
        ++ended;
        std::printf("Map event %d ended at hour %.2f (", event.id, hours);
        print_time(hours);
        std::printf("): ");
        print_event(game, event);
        std::printf("\n");
    }
    for (const SeenMapEvent& event : now) {
        if (contains(before, event))
            continue;
        ++begun;
        std::printf("Map event %d begun at hour %.2f (", event.id, hours);
        print_time(hours);
        std::printf("): ");
        print_event(game, event);
        std::printf("\n");
    }
}

void print_campaign_state(const campaign::Game& game)
{
    const double hours = campaign_hours(game);
    std::printf("Calendar: hour count %d, day count %d, week count %d, month count %d, year count %d; ",
                game.hour_count, game.day_count, game.week_count, game.month_count, game.year_count);
    print_time(hours);
    std::printf(", %s\n", campaign::is_daytime(game) ? "daytime" : "night");
    const campaign::PartyTable& parties = game.parties;
    // The number is printed ahead of the list, so the table is walked once just to count.
    // ids_issued only bounds the walk, as next_id steps from one live party to the next.
    int32_t live = 0;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id))
        ++live;
    std::printf("Parties: %d\n", live);
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const campaign::Party& party = *parties.find_party(id);
        const PartyTroops troops = count_troops(party);
        std::printf("  party %d \"%s\": (%.2f, %.2f), behaviour %d %s, %d troops (%d wounded), %d prisoners\n", id,
                    party.get_name().c_str(), static_cast<double>(party.position.x),
                    static_cast<double>(party.position.y), party.current_behaviour,
                    behaviour_name(party.current_behaviour), troops.members, troops.wounded, troops.prisoners);
        print_report_stacks(party);
    }
    const std::vector<SeenMapEvent> events = see_map_events(game);
    std::printf("Map events on the map: %zu\n", events.size());
    for (const SeenMapEvent& event : events) {
        std::printf("  map event %d: ", event.id);
        print_event(game, event);
        std::printf("\n");
    }
}

// Which fields go in, and in what order, is part of the digest: adding, dropping or moving one
// changes the value for the same campaign. Digests can only be compared between builds that agree
// on this.
uint64_t campaign_digest(const campaign::Game& game)
{
    Fnv fnv;
    fnv.add_int(static_cast<int64_t>(core::clock_ticks[core::kCampaignClock]));
    for (const int32_t count : {game.hour_count, game.day_count, game.week_count, game.month_count, game.year_count})
        fnv.add_int(count);
    const campaign::PartyTable& parties = game.parties;
    for (int32_t id = parties.first_id(); id < parties.ids_issued(); parties.next_id(id)) {
        const campaign::Party& party = *parties.find_party(id);
        fnv.add_int(id);
        fnv.add_float(party.position.x);
        fnv.add_float(party.position.y);
        fnv.add_int(party.current_behaviour);
        fnv.add_int(party.current_target);
        for (int32_t i = 0; i < party.stack_count; ++i) {
            const campaign::PartyStack& stack = party.get_stack(i);
            fnv.add_int(stack.troop);
            fnv.add_int(stack.count);
            fnv.add_int(stack.wounded);
            fnv.add_int(stack.flags);
        }
    }
    // The events' positions are not hashed, only their ids, kinds and parties.
    for (const SeenMapEvent& event : see_map_events(game)) {
        fnv.add_int(event.id);
        fnv.add_int(event.kind);
        fnv.add_int(event.party_a);
        fnv.add_int(event.party_b);
    }
    return fnv.value();
}

}  // namespace zyn::tools
