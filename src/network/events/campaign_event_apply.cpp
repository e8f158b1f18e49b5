/*
 * Applies server events to a client's campaign state. apply_campaign_event picks the handler by
 * family, and the handler picks the change by subtype, checks the ids it needs against the game
 * and reports whether the event was applied. The same few value fields (subject, other, count,
 * word) mean different things from one subtype to the next, so each case must be read on its own.
 * Campaign time goes through set_campaign_clock, which also brings the calendar counters up to
 * date.
 */
#include "network/events/campaign_event_apply.h"

#include <utility>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/player_party.h"
#include "core/tasks/game_clock.h"
#include "network/events/extended_event_forms.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "wire/peers/session_peers.h"

namespace zyn::network {
namespace {

constexpr uint64_t kTicksPerCampaignHour = 100000;
constexpr int32_t kHoursPerDay = 24;
constexpr int32_t kHoursPerWeek = 168;
// The campaign month is 30 days of 24 hours, and the year below twelve such months, 360 days.
constexpr int32_t kHoursPerMonth = 720;
constexpr int32_t kHoursPerYear = 8640;
constexpr int32_t kClearedStackRoom = 32;
constexpr int32_t kOwnedByAi = 1;

bool is_stack(const campaign::Party& party, int32_t index) { return index >= 0 && index < party.stack_count; }

void store_if_changed(int32_t& counter, int32_t value)
{
    if (counter != value)
        counter = value;
}

bool apply_party_event(campaign::Game& game, const ExtendedEventValues& v, const wire::SessionPeers& peers)
{
    using P = PartySubtype;
    const P subtype = static_cast<P>(v.subtype);
    // Handled before the party lookup, because the clock belongs to no party and the subject need
    // not name one.
    if (subtype == P::campaign_time) {
        set_campaign_clock(game, v.word);
        return true;
    }
    campaign::Party* party = game.get_party(v.subject);
    if (party == nullptr)
        return false;
    switch (subtype) {
    case P::removed:
        game.remove_party(v.subject, &peers);
        return true;
    case P::flags:
        party->flags = v.word;
        // The map entity is rebuilt after the new flags are stored, so that it is made from them.
        party->rebuild_map_entity();
        return true;
    case P::faction:
        if (v.other < 0 || v.other >= game.faction_count())
            return false;
        party->faction = v.other;
        return true;
    case P::name:
        party->set_name(v.text);
        return true;
    case P::add_members:
        // Adding nobody succeeds before the troop number is even looked at.
        if (v.count == 0)
            return true;
        // The wounded are part of the count, so 5 members with 6 wounded are refused.
        if (v.other < 0 || v.other >= game.troop_count() || v.wounded > v.count)
            return false;
        (void)party->add_members(v.other, v.count, v.flag ? 1u : 0u, v.wounded, false);
        return true;
    case P::insert_stack:
        if (v.other < 0 || v.other >= game.troop_count())
            return false;
        party->insert_stack_at_front(v.other, v.count);
        return true;
    case P::clear_stacks: {
        // The main party and a party that is not the AI's keep their leader's stack.
        const bool keeps_first = v.subject == game.main_party || party->control_kind != kOwnedByAi;
        // Only stack 0 can stay, and a party that has no stacks keeps none.
        const int32_t kept = keeps_first && party->stack_count > 0 ? 1 : 0;
        // Room is made before the count drops, so a failure here leaves the count as it was.
        if (!party->reserve_stacks(kClearedStackRoom))
            return false;
        party->stack_count = kept;
        return true;
    }
    case P::stack_wounded:
        // All of a stack may be wounded but no more: a stack of 10 accepts 10 and refuses 11.
        if (!is_stack(*party, v.other) || v.count > party->get_stack(v.other).count)
            return false;
        party->get_stack(v.other).wounded = v.count;
        return true;
    case P::stack_size:
        if (!is_stack(*party, v.other))
            return false;
        party->get_stack(v.other).count = v.count;
        return true;
    case P::sort_stacks:
        party->sort_heroes_first();
        return true;
    case P::remove_stack: {
        if (!is_stack(*party, v.other))
            return false;
        campaign::PartyStack removed;
        party->remove_stack(removed, v.other, nullptr);
        return true;
    }
    case P::swap_stacks:
        // Here count is the second stack's index, not a number of troops, so it gets the same
        // range check.
        if (!is_stack(*party, v.other) || !is_stack(*party, v.count))
            return false;
        std::swap(party->get_stack(v.other), party->get_stack(v.count));
        return true;
    case P::attach:
        if (!game.party_exists(v.other))
            return false;
        game.attach_party(v.subject, v.other);
        return true;
    case P::detach:
        game.detach_party(v.subject);
        return true;
    default:
        return false;
    }
}

bool apply_map_event_event(campaign::Game& game, const ExtendedEventValues& v, const wire::SessionPeers& peers)
{
    switch (static_cast<MapEventSubtype>(v.subtype)) {
    case MapEventSubtype::removed: {
        // The range test comes first, so is_live is asked only about places within the count in
        // use.
        if (v.subject < 0 || v.subject >= game.map_events.count_in_use() || !game.map_events.is_live(v.subject))
            return false;
        campaign::MapEvent& event = game.map_events.get(v.subject);
        // The entity leaves its scene before the record is freed, and the pointer is then cleared,
        // so the freed record does not keep pointing at it.
        if (event.entity != nullptr && event.entity->scene != nullptr)
            event.entity->scene->remove_entity(event.entity->id);
        event.entity = nullptr;
        (void)game.map_events.free(v.subject);
        return true;
    }
    case MapEventSubtype::party_map_event: {
        campaign::Party* party = game.get_party(v.subject);
        if (party == nullptr)
            return false;
        // A negative number names no map event; it skips the checks and is stored as it is.
        if (v.other >= 0 && (v.other >= game.map_events.count_in_use() || !game.map_events.is_live(v.other)))
            return false;
        party->map_event = v.other;
        return true;
    }
    case MapEventSubtype::player_party:
        // -1 passes without naming a party; any other number must be a party this client holds.
        // The result is then that of set_player_party.
        if (v.other != -1 && !game.party_exists(v.other))
            return false;
        return campaign::set_player_party(game.parties, game.main_party, peers, v.subject, v.other);
    default:
        return false;
    }
}

}  // namespace

// Each counter is divided from the total hours, not from the counter before it. 5,000,000 ticks
// past the timer's start are 50 hours: day 2, week 0. At 5000 hours the counters are day 208, week
// 29, month 6, year 0.
void set_campaign_clock(campaign::Game& game, uint64_t ticks)
{
    core::clock_ticks[core::kCampaignClock] = ticks;
    // The difference is made signed before dividing, so a clock set before the start gives
    // negative hours instead of a huge count.
    const int64_t elapsed = static_cast<int64_t>(ticks - game.campaign_timer.start);
    const int32_t hours = static_cast<int32_t>(elapsed / static_cast<int64_t>(kTicksPerCampaignHour));
    store_if_changed(game.hour_count, hours);
    store_if_changed(game.day_count, hours / kHoursPerDay);
    store_if_changed(game.week_count, hours / kHoursPerWeek);
    store_if_changed(game.month_count, hours / kHoursPerMonth);
    store_if_changed(game.year_count, hours / kHoursPerYear);
}

bool apply_campaign_event(campaign::Game& game, const ExtendedEventValues& values, const wire::SessionPeers& peers)
{
    switch (static_cast<CampaignFamily>(values.family)) {
    case CampaignFamily::party:
        return apply_party_event(game, values, peers);
    case CampaignFamily::map_event:
        return apply_map_event_event(game, values, peers);
    // An unknown family changes nothing and is reported as not applied.
    default:
        return false;
    }
}

}  // namespace zyn::network
