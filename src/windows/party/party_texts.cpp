// The party window's texts about the party as a whole (gold, weekly wage,
// companion and prisoner limits, morale), the skills pane (which hero
// provides which party skill) and the picture of the selected troop that
// the module's party-window tableau draws.

#include <algorithm>
#include <cctype>

#include "campaign/economy/economy_texts.h"
#include "campaign/economy/troop_costs.h"
#include "campaign/game.h"
#include "campaign/troops/troop_levels.h"
#include "graphics/graphics_manager.h"
#include "resources/materials/tableau_material.h"
#include "resources/meshes/mesh.h"
#include "scene/rendering/tableau_rendering.h"
#include "script/records/skill.h"
#include "script/records/troop.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widgets/scroll_bar.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "windows/party/party_layout.h"
#include "windows/party/party_window.h"

namespace zyn::windows {

namespace {

constexpr int32_t kPartySkillFlag = 0x10;
constexpr float kPartySkillTextScale = 0.02f;
constexpr const char* kPartySkillColourKey = "party_t_party_skills_text_color";
constexpr float kPartyPreviewNarrowing = 0.75f;

// Changes only a first byte from a to z; an empty name or one that starts with any other byte,
// such as part of a multi-byte letter, comes back unchanged.
core::EngineString capitalised(const core::EngineString& name)
{
    std::string text = name.c_str();
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return core::EngineString(text.c_str());
}

// The index must lie within the skill table; build_skills_pane ensures this by looping over the
// table's size.
bool is_party_skill(int32_t skill)
{
    return (script::skills()[static_cast<size_t>(skill)].flags & kPartySkillFlag) != 0;
}

}  // namespace

// The formatted amount is a temporary that lives until the whole statement ends, so its character
// pointer stays valid while the text is built.
void PartyWindow::set_money_text(int32_t gold)
{
    if (gold_text)
        gold_text->set_text(party_format("ui_money_value", "Gold: %s", campaign::format_money_text(gold).c_str()));
}

// Needs a running game, as the pointer is used at once. Each text is set only if its widget
// exists.
void PartyWindow::set_pane_texts()
{
    campaign::Game& game = *campaign::game();
    const script::Troop* player = script::find_troop(game.player_troop);
    set_money_text(player ? player->gold : 0);
    const int32_t wage = campaign::get_total_wage();
    // A wage of 0 empties the line instead of showing a zero cost.
    if (weekly_cost_text)
        weekly_cost_text->set_text(wage != 0 ? party_format("ui_weekly_cost_value", "Weekly cost: %s",
                                                            campaign::format_money_text(wage).c_str())
                                             : core::EngineString());
    // Without a main party the two limit texts keep whatever they showed before; gold and wage are
    // already up to date.
    const campaign::Party* party = game.get_party(game.main_party);
    if (!party)
        return;
    if (companion_limit_text)
        companion_limit_text->set_text(party_format("ui_company", "Company: %d / %d", party->count_member_troops(),
                                                    party_window_companion_limit(*party)));
    if (prisoner_limit_text)
        prisoner_limit_text->set_text(party_format("ui_prisoners_equal_value", "Prisoners: %d / %d",
                                                   party->count_prisoner_troops(),
                                                   party_window_prisoner_limit(*party)));
}

// The morale word is localised first and then placed into the localised sentence, so 0.55 gives
// the text of "ui_average" inside that of "ui_morale".
void PartyWindow::update_morale_text()
{
    const campaign::Game& game = *campaign::game();
    const campaign::Party* party = game.get_party(game.main_party);
    if (!party_morale || !party)
        return;
    party_morale->set_text(
        party_format("ui_morale", "Morale: %s", party_text(party_morale_key(party->morale)).c_str()));
}

// Works in two passes, since lines are placed from the top down and the top depends on the total
// height: first it finds each skill's provider and adds up the height, then it creates the texts.
// Each call adds a new bar, panel and title to root.
void PartyWindow::build_skills_pane()
{
    campaign::Game& game = *campaign::game();
    const campaign::Party* party = game.get_party(game.main_party);
    auto container = std::make_unique<ui::WidgetContainer>(root->name.concat_cstr("_skills"));
    ui::apply_widget_layout(*container, core::EngineString("party_bo_skills"));
    ui::WidgetContainer& in = *container;
    const float y0 = party_layout_value("party_bo_skills_t_y");
    const float a = party_layout_value("party_bo_skills_t_y_a");
    const float b = party_layout_value("party_bo_skills_t_y_a_short");
    const float x = party_layout_value("party_bo_skills_t_x");
    const float xd = party_layout_value("party_bo_skills_t_x_deep");
    const int32_t skill_count = static_cast<int32_t>(script::skills().size());
    // Holds, for each skill, the member stack index of its provider. The initial -1 matches no
    // stack, so skills that are not party skills or that no hero has are listed nowhere.
    std::vector<int32_t> providers(static_cast<size_t>(skill_count), -1);
    const int32_t members = party ? party->count_member_stacks() : 0;
    for (int32_t k = 0; k < skill_count && party; ++k) {
        if (is_party_skill(k))
            providers[static_cast<size_t>(k)] = party_skill_provider(*party, k);
    }
    // One spare heading step, then a heading step for each hero and a short step for each skill
    // provided. With a = 0.03, b = 0.02 and two heroes providing 3 and 0 skills, the height is
    // 0.03 + 0.09 + 0.03 = 0.15.
    float height = a;
    for (int32_t i = 0; i < members; ++i) {
        if (!campaign::is_hero_troop(party->get_stack(i).troop))
            continue;
        height += a + b * static_cast<float>(std::count(providers.begin(), providers.end(), i));
    }
    in.set_extent(core::Vec2(in.extent_max.x, height));
    // Starts at the top edge and moves down by subtraction, using the same steps as the height
    // above; changing one without the other would leave a gap or push lines out of the container.
    float y = height + y0;
    for (int32_t i = 0; i < members; ++i) {
        const int32_t hero = party->get_stack(i).troop;
        if (!campaign::is_hero_troop(hero))
            continue;
        const script::Troop& record = script::get_troop(hero);
        ui::create_text_widget(in, core::EngineString(),
                               core::EngineString::format("%s:", capitalised(record.get_name()).c_str()), x, y,
                               kPartySkillTextScale)
            .set_text_color(party_layout_colour(kPartySkillColourKey));
        y -= a;
        for (int32_t k = 0; k < skill_count; ++k) {
            if (providers[static_cast<size_t>(k)] != i)
                continue;
            const int32_t whole = party->get_skill_level(k);
            const int32_t own = effective_party_skill_level(hero, k);
            const core::EngineString name = core::localize(script::skills()[static_cast<size_t>(k)].id);
            // When the party's level differs from the provider's own, the difference is shown
            // apart: own 4 and party 6 read "(4)(+2)".
            const core::EngineString line = whole == own ? core::EngineString::format("%s (%d)", name.c_str(), whole)
                                                         : core::EngineString::format("%s (%d)(+%d)", name.c_str(), own,
                                                                                      whole - own);
            ui::create_text_widget(in, core::EngineString(), line, xd, y, kPartySkillTextScale)
                .set_text_color(party_layout_colour(kPartySkillColourKey));
            y -= b;
        }
    }
    // Taken before the container is moved into the panel, which owns it from then on; this pointer
    // only observes.
    skills = container.get();
    // Created before the panel, which is given its address.
    ui::ScrollBar& bar = ui::create_scroll_bar(*root, core::EngineString("party_s_skills"));
    std::unique_ptr<ui::ScrollPanel> panel = ui::create_scroll_panel(std::move(container),
                                                                     core::EngineString("party_sc_skills"), &bar);
    const float view = panel->extent_max.y;
    // A list shorter than the view raises the panel by the difference and the next call shrinks it
    // by as much, so its top edge stays put: a view of 0.5 and a height of 0.3 move it up 0.2. The
    // view height has to be read before the extent changes.
    panel->set_position(
        core::Vec2(panel->relative_position.x, panel->relative_position.y + std::max(0.0f, view - height)));
    panel->set_extent(core::Vec2(panel->extent_max.x, std::min(view, height)));
    // Comes after the final size is set, so that the bar is worked out from it.
    panel->update_scroll_bars();
    skills_panel = static_cast<ui::ScrollPanel*>(&root->add_child(std::move(panel)));
    party_skills_title = &party_text_widget(*root, "party_t_party_skills", party_text("ui_party_skills"));
}

// Does nothing when there is no tableau. The preview widget is created on the first use and then
// kept, with only its mesh replaced.
void PartyWindow::show_troop_preview(int32_t troop, int32_t list)
{
    const int32_t tableau = party_preview_tableau();
    if (tableau < 0)
        return;
    if (!preview) {
        preview = &ui::create_plain_widget_at(*root, core::EngineString(), 0.0f, 0.0f, 0.0f, 0.0f);
        ui::apply_widget_layout(*preview, core::EngineString("party_i_character"));
    }
    // Packs troop and list into one number: troop 7 gives 14 as a member and 15 as a prisoner.
    // This stays unambiguous only while list is 0 or 1.
    preview->set_mesh(0, scene::create_tableau_mesh(tableau, troop * 2 + list));
    if (const script::Troop* record = script::find_troop(troop))
        selected_name->set_text(record->get_name());
    // Each selection brings a new mesh, so the fit has to be repeated after it is set.
    fit_troop_preview(tableau);
}

// Handles only quads that start at x = 0, because the fitting below places the mesh from 0 and the
// centring relies on it.
void PartyWindow::fit_troop_preview(int32_t tableau)
{
    const resources::TableauMaterial* material = resources::find_tableau_material(tableau);
    if (!preview || tableau < 0 || !material || !preview->meshes[0] || material->quad_min_x != 0.0f)
        return;
    resources::Mesh& mesh = *preview->meshes[0];
    float w = material->quad_max_x - material->quad_min_x;
    const float h = material->quad_max_y - material->quad_min_y;
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    const bool wide_layout = screen.forced_wide_screen ||
                             screen.aspect_ratio <= graphics::ScreenState::kWideScreenAspect;
    if (wide_layout) {
        mesh.fit_xy_to_rect(core::Vec3(0.0f, material->quad_min_y, 0.0f), core::Vec3(w, h, 0.0f));
    } else if (screen.height > 0) {
        const float r = static_cast<float>(screen.width) / static_cast<float>(screen.height);
        if (r > 1.0f) {
            // A 1920 by 1080 screen has r = 1.78, so the width is divided by 1.33 and 0.4 becomes
            // 0.3. At 4:3 the divisor is exactly 1 and the width stays as it was.
            w = w / (r * kPartyPreviewNarrowing);
            mesh.fit_xy_to_rect(core::Vec3(0.0f, material->quad_min_y, 0.0f), core::Vec3(w, h, 0.0f));
        }
    }
    // Centres the narrowed mesh in the quad's full width: a quad of 0.4 with a mesh of 0.3 shifts
    // by 0.05. Where the width was not changed the shift is 0.
    mesh.translate(core::Vec3(material->quad_max_x * 0.5f - w * 0.5f, 0.0f, 0.0f));
}

}  // namespace zyn::windows
