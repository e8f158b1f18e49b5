#pragma once
// The texts of the notes window's pages: which records of a kind are
// listed, their names in the list (sorted, the shown one not a link), and
// a record's page: its sixteen notes (from the module's note hook when it
// answers, else as scripts stored them) with how old each report is, an
// info page's own text when its notes are empty, and the quests whose
// notes link to the page. Every text the player reads comes from here; the
// window only lays it out.

#include <cstdint>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::script {
class StringSlots;
}

namespace zyn::windows {

// The kinds of page, which are also the link kinds of the link tags.
constexpr int32_t kNotePageEmpty = 0;  // no list; the hint to pick a category
constexpr int32_t kNotePageTroop = 1;
constexpr int32_t kNotePageFaction = 2;
constexpr int32_t kNotePageParty = 3;
constexpr int32_t kNotePageQuest = 4;
constexpr int32_t kNotePageInfo = 5;

constexpr const char* kNoteHintKey = "ui_click_button_to_view_note";

// The localised name of a kind's list ("ui_troops2"); null outside 1..5.
[[nodiscard]] const char* note_category_key(int32_t kind);
// The record's name as the list, the sort and the page title show it.
[[nodiscard]] core::EngineString note_display_name(int32_t kind, int32_t id);
// The record's notes; null for a record that does not exist.
[[nodiscard]] const script::StringSlots* note_slots(int32_t kind, int32_t id);
// The ids of the kind the list shows, in record order (parties in the
// party table's order).
[[nodiscard]] std::vector<int32_t> collect_note_entries(int32_t kind);
// In place by display name, byte-wise; equal names keep their order.
void sort_note_entries(std::vector<int32_t>& ids, int32_t kind);
// The list: a link line per id, the current id's name without a link, no
// final line feed.
[[nodiscard]] core::EngineString note_list_text(const std::vector<int32_t>& ids, int32_t kind, int32_t current);
// "<trp=3>" and the like: how links to that page are written.
[[nodiscard]] core::EngineString note_page_tag(int32_t kind, int32_t id);
// The notes of the record joined by empty lines, each stored one followed
// by its age; empty when every slot is.
[[nodiscard]] core::EngineString note_page_text(int32_t kind, int32_t id);
// Appends to the page the links of the quests whose notes hold the tag,
// once per note that does, leaving out any link the page holds already.
void add_linking_quests(const core::EngineString& tag, core::EngineString& page);

// What a page shows.
struct NotePage {
    bool listed = false;       // the record is in the list
    int32_t tableau = -1;      // the picture's tableau material; -1 none
    core::EngineString title;  // empty unless the page has text of its own
    core::EngineString text;
    core::EngineString list;
};
[[nodiscard]] NotePage build_note_page(int32_t kind, int32_t id);

}  // namespace zyn::windows
