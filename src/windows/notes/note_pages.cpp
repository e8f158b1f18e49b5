/*
 * Turns a kind and an id into what a notes page shows: picture, title, body, the sorted list of
 * that kind and the quests that point to the record. The kind picks a row of link formats, list
 * title and script hook. Each note slot is asked of the hook first and read from the stored notes
 * only when the hook gives no answer, so even collecting a list can run many scripts. The order of
 * building matters: a record gets a body only if it is in the list, and the linking quests come
 * last, once it is known whether the body is just the hint.
 */
#include "windows/notes/note_pages.h"

#include <cstring>
#include <utility>

#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/quests/quest.h"
#include "campaign/text_tokens.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "script/hooks/engine_hooks.h"
#include "script/records/string_slots.h"
#include "script/records/troop.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kQuestStartedStatus = 0x100;  // the quest has been given

struct NoteKindText {
    const char* tag;        // the page's link tag, with the id
    const char* list_line;  // a list entry: the id, then the name
    const char* category;   // the list's title
    int32_t hook;           // the module script that may give a note's text
};

// The rows stand in the order of the kNotePage constants, as kind_text finds them by position:
// kNotePageParty is 3, so it takes index 3 - 1 = 2, the row with the "ui_locations" title. A new
// kind needs its row in the same place.
constexpr NoteKindText kNoteKindTexts[] = {
    {"<trp=%d>", "<trp=%d>%s</>\n", "ui_troops2", script::kHookGameGetTroopNote},
    {"<fac=%d>", "<fac=%d>%s</>\n", "ui_factions", script::kHookGameGetFactionNote},
    {"<p=%d>", "<p=%d>%s</>\n", "ui_locations", script::kHookGameGetCenterNote},
    {"<qst=%d>", "<qst=%d>%s</>\n", "ui_quests", script::kHookGameGetQuestNote},
    {"<ip=%d>", "<ip=%d>%s</>\n", "ui_info_pages", script::kHookGameGetInfoPageNote},
};

// Null marks a kind that has no list, kNotePageEmpty included; the callers that accept any kind
// test for it.
const NoteKindText* kind_text(int32_t kind)
{
    if (kind < kNotePageTroop || kind > kNotePageInfo)
        return nullptr;
    return &kNoteKindTexts[kind - kNotePageTroop];
}

core::EngineString localised(const char* key) { return core::localize(core::EngineString(key)); }

// The note of a slot as the module's hook gives it; false when the hook
// does not answer (or the module has none).
bool hook_note(int32_t hook, int32_t id, int32_t slot, core::EngineString& text)
{
    core::ScriptRegisters& registers = core::game_context().script;
    // Cleared first, so that a value other than zero comes from this run and not from a script
    // that ran earlier.
    registers.trigger_result = 0;
    if (!script::run_engine_script(hook, id, slot) || registers.trigger_result == 0)
        return false;
    // An answer with empty text is still an answer: slot_text then does not fall back to the
    // stored note.
    text = registers.string_registers[0];
    return true;
}

// The slot's text the page and the automatic index read: the hook's, else the stored note.
core::EngineString slot_text(int32_t kind, int32_t id, const script::StringSlots& notes, int32_t slot, bool& hooked)
{
    core::EngineString text;
    // The row is used without a null check, so the kind must be 1 to 5. The callers see to that by
    // holding the record's slots, which note_slots returns for those kinds only.
    hooked = hook_note(kind_text(kind)->hook, id, slot, text);
    if (!hooked)
        text = notes.strings[static_cast<size_t>(slot)];
    return text;
}

bool quest_is_noted(const campaign::Quest& quest)
{
    // Either sign is enough: the flag of the quest's notes or the started bit, whatever other bits
    // the status has.
    return quest.string_slots.flag || (quest.status & kQuestStartedStatus) != 0;
}

// Info pages are always listed. With bAutoCreateNoteIndices off, the flags decide and no script
// runs; with it on, a record is listed as soon as one slot has text, and a record without any
// costs a hook call for every slot.
bool is_listed(int32_t kind, int32_t id, const script::StringSlots& notes)
{
    if (kind == kNotePageInfo)
        return true;
    if (!config::settings::campaign.bAutoCreateNoteIndices) {
        if (kind == kNotePageQuest)
            return quest_is_noted(*campaign::game()->find_quest(id));
        return notes.flag;
    }
    for (int32_t slot = 0; slot < script::StringSlots::kCount; ++slot) {
        bool hooked = false;
        if (!slot_text(kind, id, notes, slot, hooked).empty())
            return true;
    }
    return false;
}

// "ui_report_is_value_days_old" (a format of the days) or "ui_report_is_current".
core::EngineString note_age(int32_t stamp)
{
    // A note stamped on day 5 and read on day 8 is 8 - 5 = 3 days old; one stamped today, or later
    // than today, is current.
    const int32_t today = campaign::game()->day_count;
    if (stamp < today) {
        const char* format = core::language_table().find_format(core::EngineString("ui_report_is_value_days_old"),
                                                                " (%d days old)");
        return core::EngineString::format(format, today - stamp);
    }
    return localised("ui_report_is_current");
}

}  // namespace

const char* note_category_key(int32_t kind)
{
    const NoteKindText* text = kind_text(kind);
    return text ? text->category : nullptr;
}

core::EngineString note_display_name(int32_t kind, int32_t id)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return {};
    switch (kind) {
    case kNotePageTroop: {
        const script::Troop* troop = script::find_troop(id);
        return troop ? troop->get_name() : core::EngineString();
    }
    case kNotePageFaction: {
        const campaign::Faction* faction = game->find_faction(id);
        return faction ? faction->get_name() : core::EngineString();
    }
    case kNotePageParty: {
        const campaign::Party* party = game->get_party(id);
        return party ? party->get_name() : core::EngineString();
    }
    case kNotePageQuest: {
        const campaign::Quest* quest = game->find_quest(id);
        // The markup goes here, so the list, the sort and the links all work with the bare name.
        return quest ? quest->get_name().strip_markup_tags() : core::EngineString();
    }
    case kNotePageInfo:
        if (id >= 0 && id < static_cast<int32_t>(game->info_pages.size()))
            return game->info_pages[static_cast<size_t>(id)].get_name();
        return {};
    default:
        return {};
    }
}

// The pointer leads into the record itself and is not the caller's to free; it holds only as long
// as that record stays where it is.
const script::StringSlots* note_slots(int32_t kind, int32_t id)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return nullptr;
    switch (kind) {
    case kNotePageTroop: {
        const script::Troop* troop = script::find_troop(id);
        return troop ? &troop->string_slots : nullptr;
    }
    case kNotePageFaction: {
        const campaign::Faction* faction = game->find_faction(id);
        return faction ? &faction->string_slots : nullptr;
    }
    case kNotePageParty: {
        const campaign::Party* party = game->get_party(id);
        return party ? &party->string_slots : nullptr;
    }
    case kNotePageQuest: {
        const campaign::Quest* quest = game->find_quest(id);
        return quest ? &quest->string_slots : nullptr;
    }
    case kNotePageInfo:
        // The bound is that of info_page_notes, not of info_pages, so a page without an entry here
        // has no slots and stays out of the list.
        if (id >= 0 && id < static_cast<int32_t>(game->info_page_notes.size()))
            return &game->info_page_notes[static_cast<size_t>(id)];
        return nullptr;
    default:
        return nullptr;
    }
}

std::vector<int32_t> collect_note_entries(int32_t kind)
{
    std::vector<int32_t> ids;
    campaign::Game* game = campaign::game();
    if (!game || !kind_text(kind))
        return ids;
    const auto consider = [&](int32_t id) {
        if (const script::StringSlots* notes = note_slots(kind, id); notes && is_listed(kind, id, *notes))
            ids.push_back(id);
    };
    if (kind == kNotePageParty) {
        // next_id moves the id itself, so the loop follows the table's own steps instead of adding
        // one each time.
        const campaign::PartyTable& table = game->parties;
        for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id))
            consider(id);
        return ids;
    }
    // kind_text has already turned other kinds away, so what is left for the last case is the info
    // pages.
    const int32_t count = kind == kNotePageTroop     ? script::troop_count()
                          : kind == kNotePageFaction ? game->faction_count()
                          : kind == kNotePageQuest   ? game->quest_count()
                                                     : static_cast<int32_t>(game->info_pages.size());
    for (int32_t id = 0; id < count; ++id)
        consider(id);
    return ids;
}

// Each pass compares position i with all later ones and swaps whenever a smaller name turns up,
// which leaves the smallest remaining name at i. C, A, B becomes A, C, B in the first pass and A,
// B, C in the second. The names are looked up again for each comparison, so long lists cost many
// lookups.
void sort_note_entries(std::vector<int32_t>& ids, int32_t kind)
{
    const size_t n = ids.size();
    if (n < 2)
        return;
    for (size_t i = 0; i + 1 < n; ++i) {
        for (size_t j = i + 1; j < n; ++j) {
            // Byte-wise as unsigned characters; equal names never swap.
            if (std::strcmp(note_display_name(kind, ids[i]).c_str(), note_display_name(kind, ids[j]).c_str()) > 0)
                std::swap(ids[i], ids[j]);
        }
    }
}

// For ids 2 and 5 with 5 as the current one, the first line is a link to 2 and the second is the
// bare name of 5. An id that is not in the list leaves every line a link.
core::EngineString note_list_text(const std::vector<int32_t>& ids, int32_t kind, int32_t current)
{
    core::EngineString list;
    const NoteKindText* text = kind_text(kind);
    if (!text)
        return list;
    for (const int32_t id : ids) {
        const core::EngineString name = note_display_name(kind, id);
        if (id == current)
            list.append_format("%s\n", name.c_str());
        else
            list.append_format(text->list_line, id, name.c_str());
    }
    if (!list.empty())
        list.set_length(list.get_length() - 1);
    return list;
}

core::EngineString note_page_tag(int32_t kind, int32_t id)
{
    const NoteKindText* text = kind_text(kind);
    return text ? core::EngineString::format(text->tag, id) : core::EngineString();
}

// Joins the slots that have text in slot order. Only stored notes get an age, and only with a
// stamp of 0 or more; a text from the hook is shown as it came.
core::EngineString note_page_text(int32_t kind, int32_t id)
{
    core::EngineString page;
    const script::StringSlots* notes = note_slots(kind, id);
    if (!notes)
        return page;
    for (int32_t slot = 0; slot < script::StringSlots::kCount; ++slot) {
        bool hooked = false;
        const core::EngineString text = slot_text(kind, id, *notes, slot, hooked);
        if (text.empty()) {
            // An info page's own text stands in for slot 0 alone, so it opens the page and later
            // slots can still follow it. build_note_page comes here with listed ids only, and
            // those were counted over info_pages.
            if (kind == kNotePageInfo && slot == 0) {
                const core::EngineString own = campaign::game()->info_pages[static_cast<size_t>(id)].get_text();
                if (!own.empty()) {
                    core::EngineString substituted;
                    page.append(campaign::substitute_text_tokens(substituted, own, false));
                }
            }
            continue;
        }
        // The empty line goes in front of a note and only when something is there already, so the
        // page neither starts nor ends with one.
        if (!page.empty())
            page.append_cstr("\n\n");
        page.append(text);
        const int32_t stamp = notes->values[static_cast<size_t>(slot)];
        if (!hooked && stamp >= 0)
            page.append(note_age(stamp));
    }
    return page;
}

// Searches the notes of every noted quest for the tag and gathers the links apart from the page,
// so the page is left untouched when nothing points to it.
void add_linking_quests(const core::EngineString& tag, core::EngineString& page)
{
    campaign::Game* game = campaign::game();
    if (!game || tag.empty())
        return;
    core::EngineString links;
    for (int32_t quest = 0; quest < game->quest_count(); ++quest) {
        const campaign::Quest& record = *game->find_quest(quest);
        if (!quest_is_noted(record))
            continue;
        for (int32_t slot = 0; slot < script::StringSlots::kCount; ++slot) {
            core::EngineString text;
            // Run whatever the automatic index says: a quest links by its notes as the player reads them.
            if (!hook_note(script::kHookGameGetQuestNote, quest, slot, text))
                text = record.string_slots.strings[static_cast<size_t>(slot)];
            // The tag includes its closing bracket, so the tag for id 3 is not found inside a link
            // to id 31.
            if (text.empty() || text.find(tag) < 0)
                continue;
            const core::EngineString link =
                core::EngineString::format("<qst=%d>%s</>", quest, note_display_name(kNotePageQuest, quest).c_str());
            if (page.find(link) >= 0)
                continue;
            if (!links.empty())
                links.append_cstr(", ");
            links.append(link);
        }
    }
    if (links.empty())
        return;
    // The hint to pick an entry would be out of place above a list of links, so it gives way to
    // the line saying the page has no information. This works only while the caller uses the very
    // same localised text for the hint.
    if (page.equals(localised(kNoteHintKey)))
        page = localised("ui_this_page_contains_no_information");
    page.append_cstr("\n\n");
    page.append(localised("ui_other_pages_that_link_here"));
    page.append(links);
}

NotePage build_note_page(int32_t kind, int32_t id)
{
    NotePage page;
    if (kind == kNotePageEmpty) {
        page.text = localised(kNoteHintKey);
        return page;
    }
    if (!kind_text(kind))
        return page;
    // Collected before the body is made, because being in this list decides whether the record is
    // shown at all.
    std::vector<int32_t> entries = collect_note_entries(kind);
    for (const int32_t entry : entries)
        page.listed = page.listed || entry == id;
    if (page.listed) {
        // A listed id always had slots when the list was collected, which is why the pointer is
        // used without a check.
        page.tableau = note_slots(kind, id)->tail;
        page.text = note_page_text(kind, id);
    }
    // The title depends on the body, so it is settled before the links are added: a record with
    // links but no text of its own keeps an empty title.
    if (!page.text.empty())
        page.title = note_display_name(kind, id);
    else
        page.text = localised(kNoteHintKey);
    sort_note_entries(entries, kind);
    page.list = note_list_text(entries, kind, id);
    // A record outside the list keeps the plain hint, even when quests mention it.
    if (page.listed)
        add_linking_quests(note_page_tag(kind, id), page.text);
    return page;
}

}  // namespace zyn::windows
