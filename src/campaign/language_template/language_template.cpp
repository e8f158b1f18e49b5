/*
 * Writes the campaign's translatable texts to one file per kind of record. write_language_template
 * passes each kind's loop to write_file, which opens the file and lends it to a TemplateFile; that
 * picks the text for the mode and hands the line to the language table. The table remembers the
 * keys written across all files, so the order of files and records decides which text a shared key
 * gets, and the keys are cleared at the end of the run.
 */
#include "campaign/language_template/language_template.h"

#include <cstdio>
#include <functional>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/factions/faction.h"
#include "campaign/game.h"
#include "campaign/menus/game_menu.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/quests/quest.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "platform/fs/file_system.h"
#include "resources/characters/face_params.h"
#include "resources/characters/skin.h"
#include "script/items/item_kind.h"
#include "script/items/item_modifier.h"
#include "script/loading/module_strings.h"
#include "script/records/skill.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

using core::EngineString;

constexpr const char* kNotForTranslation = "{!}";
constexpr const char* kUntranslatedMark = "{***}";

// One file's writer: its lines through the language table's rule (once per key, never "{!}").
class TemplateFile {
public:
    // The stream is borrowed: write_file opens and closes it, so a TemplateFile must not be kept
    // beyond the write callback.
    TemplateFile(int32_t mode, std::FILE* file) : m_mode(mode), m_file(file) {}

    // A line whose plain text is the one given; the marking mode's is the
    // translation, else the own text marked (an own text of "{!}" as it is).
    void line(const EngineString& key, const EngineString& plain, const EngineString& own) const
    {
        // The marking mode ignores the plain text and works from the own text, so callers must
        // pass the record's raw text as the third argument, not one already translated.
        core::language_table().write_template_line(m_file, key,
                                                   m_mode == kLanguageTemplateMarking ? marked(key, own) : plain);
    }
    // A line whose plain text is the translation, else the own text.
    void line(const EngineString& key, const EngineString& own) const { line(key, translated(key, own), own); }
    // The marking mode keeps an own text the module chose (a custom name) as it is.
    void kept_line(const EngineString& key, const EngineString& plain, const EngineString& own, bool keep) const
    {
        // A kept text skips both the translation lookup and the mark; in the plain mode the flag
        // changes nothing.
        if (keep && m_mode == kLanguageTemplateMarking)
            core::language_table().write_template_line(m_file, key, own);
        else
            line(key, plain, own);
    }

    // Static, so that write_troops can work out a plural's plain text without a writer at hand.
    static EngineString translated(const EngineString& key, const EngineString& own)
    {
        const EngineString* text = core::language_table().find_text(key);
        return text ? *text : own;
    }

private:
    static EngineString marked(const EngineString& key, const EngineString& own)
    {
        // Tested before the lookup, so that a translation cannot replace the prefix by which the
        // language table knows to leave the line out.
        if (own.starts_with(EngineString(kNotForTranslation)))
            return own;
        if (const EngineString* text = core::language_table().find_text(key))
            return *text;
        // The mark goes at the end: "Bread" without a translation becomes "Bread{***}".
        return own.concat_cstr(kUntranslatedMark);
    }

    int32_t m_mode;
    std::FILE* m_file;
};

// False when the file could not be made or written whole (a full disk).
bool write_file(const std::string& folder, const char* name, bool has_records, int32_t mode,
                const std::function<void(const TemplateFile&)>& write)
{
    // A kind without records makes no file and counts as success, so it does not turn the whole
    // run's answer to false.
    if (!has_records)
        return true;
    const std::string path = folder + "/" + name;
    // Text mode: the platform's own line ends.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        core::log_warning("Could not create the language template file %s", path.c_str());
        return false;
    }
    write(TemplateFile(mode, file));
    // The error flag has to be read while the stream is open. fclose can fail as well, since it
    // flushes what is still buffered, and it stands first in the condition below so that the file
    // is closed even after a failed write.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        core::log_warning("Could not write the language template file %s", path.c_str());
        return false;
    }
    return true;
}

void write_troops(const TemplateFile& out, const Game& game)
{
    for (int32_t i = 0; i < script::troop_count(); ++i) {
        if (i == game.player_troop)
            continue;
        const script::Troop& troop = script::get_troop(i);
        // With keep false this is the same as line: a troop's name is marked like any other text.
        out.kept_line(troop.id, troop.get_name(), troop.name, false);
        // Plurals have a key of their own: "trp_guard" gives "trp_guard_pl".
        const EngineString plural = troop.id.concat_cstr("_pl");
        out.line(plural, TemplateFile::translated(plural, troop.plural_name), troop.plural_name);
    }
}

void write_parties(const TemplateFile& out, const Game& game)
{
    const PartyTable& table = game.parties;
    for (int32_t id = table.first_id(); id < table.ids_issued(); table.next_id(id)) {
        // Ids run over all that were issued, and one without a party gives null here.
        const Party* party = table.find_party(id);
        // Only template numbers above 0 are left out, so a party with template 0 is still written.
        if (!party || id == game.main_party || party->party_template > 0)
            continue;
        // A party renamed in play keeps that name unmarked in the marking mode, since it is no
        // text for a translator.
        out.kept_line(party->string_id, party->get_name(), party->name, party->custom_name);
    }
}

void write_menus(const TemplateFile& out)
{
    for (int32_t i = 0; i < game_menu_count(); ++i) {
        // The index stays below game_menu_count, so the lookup is used without a null check.
        const GameMenu& menu = *find_game_menu(i);
        out.line(menu.id, menu.shown_text(), menu.text);
        for (const GameMenuItem& item : menu.items) {
            out.line(item.id, item.shown_text(), item.text);
            // The door text is asked for in its shown form, and an item without one gets no
            // "_door" line.
            const EngineString door = item.get_door_text();
            if (!door.empty())
                out.line(item.id.concat_cstr("_door"), door, item.door_name);
        }
    }
}

}  // namespace

bool write_language_template(int32_t mode, const std::string& folder)
{
    // Checked before anything is made, so a call without a campaign leaves no folder behind.
    Game* game = campaign::game();
    if (!game)
        return false;
    (void)platform::make_folders(folder);
    bool written = true;
    // The &= evaluates its right side even when written is already false, so one failed file does
    // not stop the later ones; a chain of && would.
    written &= write_file(folder, "troops.csv", script::troop_count() > 0, mode,
                          [&](const TemplateFile& out) { write_troops(out, *game); });
    // This counts issued ids, not lines to write, so the file can be made and stay empty when
    // every party is skipped.
    written &= write_file(folder, "parties.csv", game->parties.ids_issued() > 0, mode,
                          [&](const TemplateFile& out) { write_parties(out, *game); });
    // Factions follow the rule of the parties: a custom name is kept as it is in the marking mode.
    written &= write_file(folder, "factions.csv", !game->factions.empty(), mode, [&](const TemplateFile& out) {
        for (const Faction& faction : game->factions)
            out.kept_line(faction.string_id, faction.get_name(), faction.name, faction.custom_name != 0);
    });
    written &= write_file(folder, "item_kinds.csv", script::item_kind_count() > 0, mode, [](const TemplateFile& out) {
        for (int32_t i = 0; i < script::item_kind_count(); ++i) {
            const script::ItemKind& kind = script::get_item_kind(i);
            // The two-argument line looks up the translation itself, which suits records that are
            // read here by their raw fields.
            out.line(kind.id, kind.name);
            out.line(kind.id.concat_cstr("_pl"), kind.plural_name);
        }
    });
    // Passing true makes the file even if the list turns out empty.
    written &= write_file(folder, "item_modifiers.csv", true, mode, [](const TemplateFile& out) {
        for (const script::ItemModifier& modifier : script::item_modifiers())
            out.line(modifier.id, modifier.name);
    });
    written &= write_file(folder, "party_templates.csv", !party_templates().empty(), mode, [](const TemplateFile& out) {
        for (const PartyTemplate& record : party_templates())
            out.line(record.string_id, record.name);
    });
    written &= write_file(folder, "game_strings.csv", script::module_string_count() > 0, mode,
                          [](const TemplateFile& out) {
                              for (int32_t i = 0; i < script::module_string_count(); ++i)
                                  out.line(script::get_module_string(i).id, script::get_module_string(i).text);
                          });
    written &= write_file(folder, "quick_strings.csv", script::quick_string_count() > 0, mode,
                          [](const TemplateFile& out) {
                              for (int32_t i = 0; i < script::quick_string_count(); ++i)
                                  out.line(script::get_quick_string(i).id, script::get_quick_string(i).text);
                          });
    written &= write_file(folder, "quests.csv", !game->quests.empty(), mode, [&](const TemplateFile& out) {
        for (const Quest& quest : game->quests) {
            out.line(quest.string_id, quest.name);
            // The quest's text has its own key, the id with "_text" added, beside the name under
            // the plain id.
            out.line(quest.string_id.concat_cstr("_text"), quest.get_text(), quest.text);
        }
    });
    written &= write_file(folder, "info_pages.csv", !game->info_pages.empty(), mode, [&](const TemplateFile& out) {
        for (const InfoPage& page : game->info_pages) {
            out.line(page.id, page.get_name(), page.name);
            // The same "_text" key that InfoPage::get_text looks up, so a translated line is found
            // again by the game.
            out.line(page.id.concat_cstr("_text"), page.get_text(), page.text);
        }
    });
    const DialogueState& dialogue = dialogue_state();
    written &= write_file(folder, "dialogs.csv", dialogue.sentence_count() > 0, mode, [&](const TemplateFile& out) {
        for (int32_t i = 0; i < dialogue.sentence_count(); ++i)
            out.line(dialogue.sentence(i)->id, dialogue.sentence(i)->text);
    });
    const resources::FaceParams& faces = resources::face_params();
    written &= write_file(folder, "skins.csv", !faces.skins.empty(), mode, [&](const TemplateFile& out) {
        // Skins can share a face key's id; the first skin in the list then supplies the line.
        for (const std::unique_ptr<resources::Skin>& skin : faces.skins) {
            for (const resources::FaceKeyDef& key : skin->face_keys)
                out.line(key.id, key.text);
        }
    });
    written &= write_file(folder, "skills.csv", true, mode, [](const TemplateFile& out) {
        for (const script::Skill& skill : script::skills()) {
            out.line(skill.id, skill.get_name(), skill.name);
            out.line(skill.id.concat_cstr("_desc"), skill.get_description(), skill.description);
        }
    });
    written &= write_file(folder, "game_menus.csv", game_menu_count() > 0, mode,
                          [](const TemplateFile& out) { write_menus(out); });
    // Without this a second run in the same session would find its keys already written and leave
    // their lines out.
    core::language_table().clear_written_keys();
    return written;
}

bool generate_language_template(int32_t mode) { return write_language_template(mode, kLanguageTemplateFolder); }

}  // namespace zyn::campaign
