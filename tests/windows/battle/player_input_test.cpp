// The battle's player input on a started battle: the keys held, pressed
// and released this frame give the player's agent its command and input
// words; the order keys choose pages and orders, the division keys who
// listens; the mouse, the camera keys and the zoom move the view.

#include <cmath>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "scene/entities/entity.h"
#include "windows/battle/battle_input_fixture.h"
#include "windows/battle/input/command_word_bits.h"
#include "windows/battle/input/look_control.h"
#include "windows/battle/orders/order_pages.h"
#include "windows/battle/tactical_network.h"

namespace zyn::windows {
namespace {

// One frame's keys and the two words expected from them: the command word is read from the agent's
// movement_controls, the input word from its action_controls.
struct ControlWordCase {
    const char* name;
    std::vector<int32_t> held;
    std::vector<int32_t> pressed;
    uint32_t command_word;
    uint32_t input_word;
};

// Writes the current and the previous key states directly. A held key is down in both, a pressed
// one only in the current, a released one only in the previous, which is how the input tells the
// three apart. Both arrays are cleared first, so nothing remains from the case before.
void set_key_vectors(const std::vector<int32_t>& held, const std::vector<int32_t>& pressed,
                     const std::vector<int32_t>& released = {})
{
    input::InputState& keys = input::input_state();
    std::fill(std::begin(keys.keys), std::end(keys.keys), 0);
    std::fill(std::begin(keys.previous_keys), std::end(keys.previous_keys), 0);
    // A code listed as both held and pressed counts as held, because its previous state is already
    // down.
    for (int32_t code : held)
        keys.keys[code] = keys.previous_keys[code] = 0x80;
    for (int32_t code : pressed)
        keys.keys[code] = 0x80;
    for (int32_t code : released)
        keys.previous_keys[code] = 0x80;
}

TEST_F(BattleInputTest, KeyStatesGiveTheAgentsCommandAndInputWords)
{
    // Held keys fill the input word and presses the command word, with Shift as the exception:
    // held, it sets a command bit. Opposite directions cancel to 0. Space acts only in the frame
    // it goes down, and Ctrl hides both Shift and the division keys, leaving just the walk bit.
    const std::vector<ControlWordCase> cases = {
        {"nothing", {}, {}, 0u, 0u},
        {"forward", {kCodeW}, {}, 0u, mission::kInputForward},
        {"forward and back cancel", {kCodeW, kCodeS}, {}, 0u, 0u},
        {"back", {kCodeS}, {}, 0u, mission::kInputBackward},
        {"right", {kCodeD}, {}, 0u, mission::kInputRight},
        {"left and right cancel", {kCodeA, kCodeD}, {}, 0u, 0u},
        {"forward left", {kCodeW, kCodeA}, {}, 0u, mission::kInputForward | mission::kInputLeft},
        {"walk held", {kCodeLeftCtrl}, {}, 0u, mission::kInputWalk},
        {"jump pressed", {}, {kCodeSpace}, mission::kCommandJump, 0u},
        {"jump held from before", {kCodeSpace}, {}, 0u, 0u},
        {"weapon mode", {}, {kCodeX}, kCommandToggleItemMode, 0u},
        {"crouch while crouching is off", {}, {kCodeZ}, 0u, 0u},
        {"shift keeps the divisions", {kCodeLeftShift}, {}, kCommandKeepDivisions, 0u},
        {"ctrl hides shift", {kCodeLeftCtrl, kCodeLeftShift}, {}, 0u, mission::kInputWalk},
        {"division 2", {}, {kCodeDigit1 + 1}, division_bits(2), 0u},
        {"division 9", {}, {kCodeDigit1 + 8}, division_bits(9), 0u},
        {"everyone", {}, {kCodeDigit0}, division_bits(kDivisionEveryone), 0u},
        {"everyone around", {}, {kCodeMinus}, division_bits(kDivisionEveryoneAround), 0u},
        {"all others", {}, {kCodeEquals}, division_bits(kDivisionAllOthers), 0u},
        {"ctrl hides the division keys", {kCodeLeftCtrl}, {kCodeDigit1}, 0u, mission::kInputWalk},
    };
    for (const ControlWordCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_key_vectors(c.held, c.pressed);
        input_frame();
        // The whole words are compared, so a bit left from the case before or set in addition
        // fails as well.
        EXPECT_EQ(player->movement_controls, c.command_word);
        EXPECT_EQ(player->action_controls, c.input_word);
    }
}

TEST_F(BattleInputTest, CrouchingNeedsItsSetting)
{
    // With the setting off, the same key press gives 0 in the table above.
    config::settings::battle.bCanCrouch = true;
    set_keys({}, {kCodeZ});
    input_frame();
    EXPECT_EQ(player->movement_controls, mission::kCommandToggleCrouch);
}

TEST_F(BattleInputTest, TheWalkToggleTurnsTheWalkKeyRound)
{
    // The toggle outlives its key: the next set_keys lets CapsLock go, yet the walk stays turned
    // round, so holding Ctrl then gives 0 instead of the walk bit.
    set_keys({}, {kCodeCapsLock});
    input_frame();
    EXPECT_EQ(player->action_controls, mission::kInputWalk);
    set_keys({kCodeLeftCtrl});
    input_frame();
    EXPECT_EQ(player->action_controls, 0u);
}

TEST_F(BattleInputTest, AttackAndDefendHeldTakeTheAgentsChosenDirections)
{
    set_keys({kCodeLeftButton});
    input_frame();
    // The expected bit comes from asking the agent again after the frame, which works as long as
    // the agent's choice has not changed in between.
    EXPECT_EQ(player->action_controls, mission::attack_direction_to_bit(player->choose_attack_direction()));
    // Guards the check above, which would also pass if both sides were 0.
    EXPECT_NE(player->action_controls & mission::kInputAnyAttack, 0u);
    set_keys({kCodeRightButton});
    input_frame();
    EXPECT_EQ(player->action_controls, player->choose_defend_bit(player->get_defend_control()));
    EXPECT_NE(player->action_controls & mission::kInputAnyDefend, 0u);
    // With the cursor shown the mouse buttons belong to the presentation.
    frame.shows_cursor = true;
    set_keys({kCodeLeftButton});
    input_frame();
    EXPECT_EQ(player->action_controls, 0u);
}

TEST_F(BattleInputTest, AnOpenChatLineOrTextBoxGivesTheAgentNoControls)
{
    int32_t chat_frames = 0;
    hooks.chat_line = [&] { ++chat_frames; };
    // Mode 0 runs with a text box taking the keys, mode 1 with the chat line open.
    for (int32_t mode : {0, 1}) {
        frame.chat_input_mode = mode;
        frame.text_entry = mode == 0;
        // The words start at 0, so the test demands only that the frame adds nothing to them,
        // though W is held and Space pressed.
        player->movement_controls = player->action_controls = 0;
        set_keys({kCodeW}, {kCodeSpace});
        input_frame();
        EXPECT_EQ(player->movement_controls, 0u) << mode;
        EXPECT_EQ(player->action_controls, 0u) << mode;
    }
    // Of the two frames only one may run the chat line's hook.
    EXPECT_EQ(chat_frames, 1);
}

TEST_F(BattleInputTest, MultiplayerBattlesOfferThreeDivisionsAndNoneAround)
{
    the_mission().multiplayer_mission = true;
    // The first three digit keys still choose their divisions and the fourth gives nothing. The
    // keys for everyone around and all others fall away, while 0 still calls everyone.
    const std::vector<std::pair<int32_t, uint32_t>> cases = {
        {kCodeDigit1, division_bits(1)},
        {kCodeDigit1 + 2, division_bits(3)},
        {kCodeDigit1 + 3, 0u},
        {kCodeMinus, 0u},
        {kCodeEquals, 0u},
        {kCodeDigit0, division_bits(kDivisionEveryone)},
    };
    for (const auto& [code, bits] : cases) {
        set_keys({}, {code});
        input_frame();
        EXPECT_EQ(player->movement_controls, bits) << code;
    }
    the_mission().multiplayer_mission = false;
}

TEST_F(BattleInputTest, ADivisionKeyOpensTheTopPageOfTheOrderMenu)
{
    set_keys({}, {kCodeDigit1});
    input_frame();
    EXPECT_EQ(view.order_menu_state, kOrderMenuTopPage);
    // -1 means that no line has been chosen yet; the refresh flag asks for the menu to be built
    // for its new page.
    EXPECT_EQ(view.order_menu_chosen_line, -1);
    EXPECT_TRUE(view.order_menu_refresh);
}

// Order codes of every page by key, as the table of pages gives them.
struct OrderPageCase {
    int32_t page;
    bool advanced;
    bool fire_at_will;
    // Indexed by line up to kOrderKeyCount, so a row must have at least that many entries.
    std::vector<int32_t> codes;  // by line 0..6, -1 none
};

TEST(OrderPages, EveryPageGivesItsOrderCodeByKey)
{
    // The same key means different orders by page and setting: the first formation line gives 10
    // plain and 23 advanced. Firing at will matters only on the advanced fire page, where code 18
    // stands alone on the second line in place of 19 to 22. The top page and the closed menu give
    // no order at all.
    const std::vector<OrderPageCase> cases = {
        {kOrderMenuMovementPage, false, false, {1, 2, 3, 4, 5, -1, -1}},
        {kOrderMenuMovementPage, true, false, {1, 2, 3, 4, 5, 10, 11}},
        {kOrderMenuFormationPage, false, false, {10, 11, 13, 12, 6, 7, -1}},
        {kOrderMenuFormationPage, true, false, {23, 24, 25, 26, 27, 13, 12}},
        {kOrderMenuFirePage, false, false, {8, 9, 14, 15, -1, -1, -1}},
        {kOrderMenuFirePage, false, true, {8, 9, 14, 15, -1, -1, -1}},
        {kOrderMenuFirePage, true, false, {9, 19, 20, 21, 22, -1, -1}},
        {kOrderMenuFirePage, true, true, {9, 18, -1, -1, -1, -1, -1}},
        {kOrderMenuWeaponPage, false, false, {-1, -1, -1, -1, -1, -1, -1}},
        {kOrderMenuWeaponPage, true, false, {16, 17, 14, 15, 6, 7, -1}},
        {kOrderMenuTopPage, true, false, {-1, -1, -1, -1, -1, -1, -1}},
        {kOrderMenuClosed, true, false, {-1, -1, -1, -1, -1, -1, -1}},
    };
    for (const OrderPageCase& c : cases) {
        for (int32_t line = 0; line < kOrderKeyCount; ++line)
            EXPECT_EQ(order_code_for_line(c.page, line, c.advanced, c.fire_at_will), c.codes[static_cast<size_t>(line)])
                << "page " << c.page << " advanced " << c.advanced << " firing " << c.fire_at_will << " line " << line;
    }
    // The top page does have lines although it has no order codes, because they lead to other
    // pages: three of them, and a fourth with the advanced setting.
    EXPECT_EQ(order_page_lines(kOrderMenuTopPage, false, false).size(), 3u);
    EXPECT_EQ(order_page_lines(kOrderMenuTopPage, true, false).size(), 4u);
}

// Lines count from 0 at F1, and the same keys serve twice: on the closed menu they choose a page,
// on an open page an order.
struct OrderKeysCase {
    const char* name;
    bool advanced;
    int32_t page_key_line;   // released on the closed menu
    int32_t order_key_line;  // released on the page
    int32_t page;            // the page it opened, or the state after
    uint32_t command_word;   // after the order key
};

TEST_F(BattleInputTest, APageKeyThenAnOrderKeyPutsTheOrderIntoTheCommandWord)
{
    const std::vector<OrderKeysCase> cases = {
        {"movement, charge", false, 0, 2, kOrderMenuMovementPage, order_code_bits(3)},
        {"formation plain, mount", false, 1, 4, kOrderMenuFormationPage, order_code_bits(6)},
        {"formation advanced, five rows", true, 1, 4, kOrderMenuFormationPage, order_code_bits(27)},
        {"fire plain, hold fire", false, 2, 0, kOrderMenuFirePage, order_code_bits(8)},
        {"fire advanced while firing at will, fire at my command", true, 2, 1, kOrderMenuFirePage, order_code_bits(18)},
        {"fire advanced while firing at will has no third line", true, 2, 2, kOrderMenuFirePage, 0u},
        {"weapon usage, ranged", true, 3, 1, kOrderMenuWeaponPage, order_code_bits(17)},
        {"weapon usage without advanced stays closed", false, 3, 1, kOrderMenuClosed, 0u},
        {"movement plain has no seventh line", false, 0, 6, kOrderMenuMovementPage, 0u},
    };
    for (const OrderKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        config::settings::battle_ai.bUseAdvancedFormation = c.advanced;
        // Rows without an order leave a page open, so the menu is closed by hand before the next
        // one.
        view.order_menu_state = kOrderMenuClosed;
        set_keys({}, {}, {kCodeF1 + c.page_key_line});
        input_frame();
        EXPECT_EQ(view.order_menu_state, c.page);
        set_keys({}, {}, {kCodeF1 + c.order_key_line});
        input_frame();
        EXPECT_EQ(player->movement_controls, c.command_word);
        // Checked only for rows that give an order. In the row where the weapon page does not
        // open, the second key falls on a menu that is still closed and acts as a page key, so no
        // order is expected there.
        if (c.command_word != 0) {
            EXPECT_EQ(view.order_menu_state, kOrderMenuClosed);
            // The chosen line outlasts the closing of the menu.
            EXPECT_EQ(view.order_menu_chosen_line, c.order_key_line);
        }
    }
}

TEST_F(BattleInputTest, TheAdvancedFirePageOffersVolleysOnceTheDivisionsHoldFire)
{
    config::settings::battle_ai.bUseAdvancedFormation = true;
    // A battle begins with divisions firing at will, which is also what the fire rows with code 18
    // in the test before rely on.
    ASSERT_TRUE(commands_division_firing_at_will(the_mission(), player->id()));
    // Every division of every team is told to hold fire, so it does not matter which of them the
    // player commands.
    for (mission::Team& team : the_mission().teams)
        for (mission::Division& division : team.divisions)
            division.free_fire = 0;
    EXPECT_FALSE(commands_division_firing_at_will(the_mission(), player->id()));
    for (int32_t line : {1, 4}) {
        set_keys({}, {}, {kCodeF1 + 2});
        input_frame();
        set_keys({}, {}, {kCodeF1 + line});
        input_frame();
        EXPECT_EQ(player->movement_controls, order_code_bits(line == 1 ? 19 : 22));
    }
}

TEST_F(BattleInputTest, EscapeClosesThePageAndIsNotSeenByTheBattle)
{
    set_keys({}, {}, {kCodeF1 + 1});
    input_frame();
    ASSERT_EQ(view.order_menu_state, kOrderMenuFormationPage);
    set_keys({}, {kRawEscape});
    input_frame();
    EXPECT_EQ(view.order_menu_state, kOrderMenuClosed);
    // The press is taken out of the shared key state, so code that looks for Escape later in the
    // same frame does not see it.
    EXPECT_FALSE(input::input_state().is_key_pressed(kRawEscape));
}

TEST_F(BattleInputTest, HoldingTheFirstOrderKeyAimsTheFlagInsteadOfOpeningTheMenu)
{
    set_keys({kCodeF1});
    input_frame();
    // Holding begins with the first frame, but the flag's entity appears only once the key has
    // been down long enough to be no tap.
    EXPECT_TRUE(view.order_flag_holding);
    EXPECT_EQ(view.order_flag_entity, nullptr);
    for (int32_t i = 0; i < 7; ++i)
        input_frame();  // 0.35 s held
    ASSERT_NE(view.order_flag_entity, nullptr);
    EXPECT_EQ(view.order_menu_state, kOrderMenuClosed);
    // The target step shows the flag where the player looks; releasing sends the divisions there.
    view.order_flag_entity->visible = true;
    // Letting go after a long hold ends the aiming and hides the flag; unlike the release after a
    // tap, it must not open the menu.
    set_keys({}, {}, {kCodeF1});
    input_frame();
    EXPECT_FALSE(view.order_flag_holding);
    EXPECT_FALSE(view.order_flag_entity->visible);
    EXPECT_EQ(view.order_menu_state, kOrderMenuClosed);
    // A tap opens the movement page.
    set_keys({kCodeF1});
    input_frame();
    set_keys({}, {}, {kCodeF1});
    input_frame();
    EXPECT_EQ(view.order_menu_state, kOrderMenuMovementPage);
}

// A client's network: what the player's input asks its server.
class OrderAndPropNetwork final : public TacticalNetwork {
public:
    // The calls are only recorded, in the order they come, so that a test can compare their number
    // and their values.
    void send_order_position(const core::Vec4& point) override { order_points.push_back(point); }
    void send_use_prop(int32_t prop_instance) override { used_props.push_back(prop_instance); }

    std::vector<core::Vec4> order_points;
    std::vector<int32_t> used_props;
};

// The game is a client of the network for the guard's life.
class ClientNetworkGuard {
public:
    // The mode is saved in the initializer, before the body changes it. The network is not owned:
    // it has to outlive the guard, as it does when it is declared first.
    explicit ClientNetworkGuard(TacticalNetwork& network) : m_saved_mode(core::game_context().network_mode)
    {
        set_tactical_network(&network);
        core::game_context().network_mode = core::NetworkMode::client;
    }
    ~ClientNetworkGuard()
    {
        core::game_context().network_mode = m_saved_mode;
        set_tactical_network(nullptr);
        // A request left pending would be carried on in the mission, so it is cleared along with
        // the mode. The mission may already be gone, hence the check.
        if (mission::Mission* m = mission::mission())
            m->prop_use_requested = false;
    }
    // A copy would put the saved mode back a second time, perhaps while another guard is still at
    // work.
    ClientNetworkGuard(const ClientNetworkGuard&) = delete;
    ClientNetworkGuard& operator=(const ClientNetworkGuard&) = delete;

private:
    core::NetworkMode m_saved_mode;
};

TEST_F(BattleInputTest, AClientSendsTheFlagsPointAndAPropUseToItsServerInsteadOfActing)
{
    OrderAndPropNetwork network;
    const ClientNetworkGuard client(network);
    // The flag aimed and let go: its point goes to the server.
    set_keys({kCodeF1});
    // Eight frames, the same hold that brings out the flag in the test above.
    for (int32_t i = 0; i < 8; ++i)
        input_frame();
    ASSERT_NE(view.order_flag_entity, nullptr);
    view.order_flag_entity->visible = true;
    // Taken before the key is let go, so that it is the point as aimed.
    const core::Vec4 flag = view.order_flag_entity->get_frame().origin;
    set_keys({}, {}, {kCodeF1});
    input_frame();
    ASSERT_EQ(network.order_points.size(), 1u);
    EXPECT_EQ(network.order_points[0].x, flag.x);
    EXPECT_EQ(network.order_points[0].y, flag.y);
    EXPECT_FALSE(view.order_flag_entity->visible);
    // Use held on a usable prop asks once, and the agent takes no prop itself.
    constexpr int32_t kPropInstance = 7;
    // The view's target is filled in by hand; the input reads only these fields to know what Use
    // would act on.
    view.target_kind = kTargetUsableProp;
    view.target_usable = true;
    view.target_id = kPropInstance;
    // Use is held for three frames but must send one request. Comparing the whole list checks both
    // the count and the instance.
    for (int32_t i = 0; i < 3; ++i) {
        set_keys({kCodeF});
        input_frame();
    }
    EXPECT_EQ(network.used_props, std::vector<int32_t>{kPropInstance});
    // -1 means that the agent uses no prop: as a client it leaves that to the server's answer.
    EXPECT_EQ(player->used_prop, -1);
}

TEST_F(BattleInputTest, ZoomHeldForATenthOfASecondNarrowsTheViewTo52Point8)
{
    config::settings::battle.fThirdPersonFieldOfView = 75.0f;
    set_keys({kCodeLeftShift});
    // Two frames of 0.05 s bring the zoom to 0.583. The view goes from 75 towards 37 degrees by
    // that share: 75 - 0.583 * 38 = 52.846.
    input_frame();
    input_frame();
    EXPECT_NEAR(view.zoom, 0.583f, 1e-4f);
    EXPECT_NEAR(view.field_of_view, 52.85f, 0.01f);
    EXPECT_NEAR(view.scene_zoom, 8.0f * 0.583f, 1e-3f);
    set_keys({});
    // Four frames are enough for the way back, which must end on exactly 0 and the full 75
    // degrees.
    for (int32_t i = 0; i < 4; ++i)
        input_frame();
    EXPECT_FLOAT_EQ(view.zoom, 0.0f);
    EXPECT_FLOAT_EQ(view.field_of_view, 75.0f);
}

TEST_F(BattleInputTest, ADisabledZoomFollowsTheForcedValueAndStopsOnIt)
{
    config::settings::battle.bDisableZoom = true;
    // Shift is held but does not lead the zoom. One frame moves it by 0.2915; a second full step
    // would reach 0.583, past the forced 0.4, so it has to stop there.
    frame.forced_zoom = 0.4f;
    set_keys({kCodeLeftShift});
    input_frame();
    EXPECT_NEAR(view.zoom, 0.2915f, 1e-4f);
    input_frame();
    EXPECT_FLOAT_EQ(view.zoom, 0.4f);
}

TEST_F(BattleInputTest, CameraFartherHeldForASecondStopsAtItsLimit)
{
    battle_input_globals().camera_distance_setting = 1.3f;
    set_keys({kCodeQ});
    input_frame(0.1f);
    // A tenth of a second adds 0.21. The next such step would give 1.72, so the distance is held
    // at 1.6 for the rest of the second.
    EXPECT_NEAR(battle_input_globals().camera_distance_setting, 1.51f, 1e-4f);
    for (int32_t i = 0; i < 9; ++i)
        input_frame(0.1f);
    EXPECT_FLOAT_EQ(battle_input_globals().camera_distance_setting, 1.6f);
    // With the setting off the opposite key is ignored too, and the distance stays where it was.
    config::settings::battle.bCanAdjustCameraDistance = false;
    set_keys({kCodeC});
    input_frame(0.1f);
    EXPECT_FLOAT_EQ(battle_input_globals().camera_distance_setting, 1.6f);
}

TEST_F(BattleInputTest, TheMouseTurnsTheLookAndTheAgentLooksAlongIt)
{
    config::settings::input.fMouseSensitivity = 0.5f;
    input::input_state().mouse_dx = 100;
    input_frame();
    // The turn grows with the mouse's way, the look speed and the field of view, so a zoomed view
    // turns less for the same movement. A mouse moved to the right lowers the yaw, hence the minus
    // below.
    const float turn = 100.0f * 5.4e-05f * look_speed(0.5f) * view.field_of_view;
    EXPECT_NEAR(view.look_yaw, -turn, 1e-5f);
    // The agent's own look must follow in the same frame, not one later.
    EXPECT_NEAR(player->look.yaw, view.look_yaw, 1e-4f);
    EXPECT_FLOAT_EQ(view.saved_look_yaw, view.look_yaw);
}

TEST(LookControl, ThePitchStaysWithinItsLimitsHoweverFarTheMouseMoves)
{
    for (float dy : {-1e6f, -500.0f, 0.0f, 500.0f, 1e6f}) {
        BattleViewState view;
        turn_look(view, 0.0f, dy, MouseLook{}, 0.05f);
        // Keeping the limits is a step of its own after the turn; a caller of turn_look has to
        // make this call as well.
        clamp_look_pitch(view);
        EXPECT_GE(view.look_pitch, kMinLookPitch) << dy;
        EXPECT_LE(view.look_pitch, kMaxLookPitch) << dy;
    }
}

TEST(LookControl, NetworkModesLimitAFramesTurn)
{
    const float dt = 0.05f;
    // For a frame of 0.05 s this is 10 * 0.05 + 0.3 = 0.8.
    const float limit = 10.0f * dt + 0.3f;
    for (bool limited : {false, true}) {
        BattleViewState view;
        // Starting at the limit leaves no room for more speed, so the huge movement may turn the
        // view by 0.8 and no further.
        view.look_velocity.x = limit;  // already turning as fast as allowed
        MouseLook mouse;
        mouse.clamp_speed = limited;
        turn_look(view, 1e6f, -1e6f, mouse, dt);
        if (limited) {
            // The yaw runs against the horizontal velocity: a velocity of +0.8 gives a yaw of
            // -0.8.
            EXPECT_FLOAT_EQ(view.look_yaw, -limit);
            EXPECT_FLOAT_EQ(view.look_velocity.x, limit);
            EXPECT_FLOAT_EQ(view.look_velocity.y, -limit);
        } else {
            // Without the limit the same movement turns the view far beyond it, which shows that
            // the clamp did the work above.
            EXPECT_LT(view.look_yaw, -100.0f);
        }
    }
}

TEST(LookControl, TheCursorAtAScreenEdgeTurnsTheView)
{
    struct EdgeCase {
        float x, y, dx, dy;
    };
    const float dt = 0.1f;
    // The screen is 1 wide and 0.75 high, so 0.995 and 0.745 lie within the edges. Near x = 0 the
    // result is -40 and near y = 0 it is +40: the two axes have opposite signs.
    for (const EdgeCase& c : std::vector<EdgeCase>{{0.0f, 0.3f, -40.0f, 0.0f},
                                                   {0.995f, 0.3f, 40.0f, 0.0f},
                                                   {0.5f, 0.005f, 0.0f, 40.0f},
                                                   {0.5f, 0.745f, 0.0f, -40.0f},
                                                   {0.5f, 0.375f, 0.0f, 0.0f}}) {
        // Starting at 1 shows that the function writes both values: in the middle of the screen
        // they must become 0, not stay as they were.
        float dx = 1.0f;
        float dy = 1.0f;
        edge_scroll(c.x, c.y, dt, dx, dy);
        EXPECT_FLOAT_EQ(dx, c.dx) << c.x << ", " << c.y;
        EXPECT_FLOAT_EQ(dy, c.dy) << c.x << ", " << c.y;
    }
}

TEST(LookControl, TheZoomNarrowsTheFieldOfViewTowards37)
{
    EXPECT_NEAR(step_zoom(0.0f, true, 0.1f), 0.583f, 1e-5f);
    EXPECT_NEAR(zoomed_field_of_view(75.0f, 0.583f), 52.846f, 1e-3f);
    EXPECT_FLOAT_EQ(zoomed_field_of_view(75.0f, 1.0f), 37.0f);
    // 0.9 + 0.583 would pass 1 and is cut there; on the way down 0.1 is less than one step and
    // ends at 0, not below it.
    EXPECT_FLOAT_EQ(step_zoom(0.9f, true, 0.1f), 1.0f);
    EXPECT_FLOAT_EQ(step_zoom(0.1f, false, 0.1f), 0.0f);
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

TEST_F(BattleInputTest, SpectatorKeysCycleWhomToWatchAndLeaveForTheFreeCamera)
{
    view.spectator_mode = kSpectatorFreeCamera;
    // The free camera stands at the enemy's place, so the first click is expected to choose the
    // enemy.
    view.camera_frame.origin = enemy->position;
    set_keys({}, {kCodeLeftButton});
    input_frame();
    EXPECT_EQ(view.spectator_mode, kSpectatorFollowAgent);
    EXPECT_EQ(view.spectator_choice, enemy->id());
    EXPECT_EQ(player->movement_controls, 0u) << "a spectator's keys do not drive the agent";
    // The cycle's start is set by hand to the agent just chosen; from there the other button has
    // to come to the player.
    view.spectator_cycle_start = enemy->id();
    set_keys({}, {kCodeRightButton});
    input_frame();
    EXPECT_EQ(view.spectator_choice, player->id());
    // The free camera only where the server allows it.
    frame.spectator.rules_on = true;
    // Under the server's follow-only rule W must not leave the agent that is being watched.
    frame.spectator.follow_only = true;
    set_keys({}, {kCodeW});
    input_frame();
    EXPECT_EQ(view.spectator_mode, kSpectatorFollowAgent);
    frame.spectator.follow_only = false;
    // The keys are not set again: W still counts as pressed, because input_frame leaves the key
    // state alone, and with the rule lifted it now frees the camera.
    input_frame();
    EXPECT_EQ(view.spectator_mode, kSpectatorFreeCamera);
    EXPECT_EQ(view.spectated_agent, -1);
}

TEST_F(BattleInputTest, TheViewKeyTogglesFirstPersonAndTellsTheAgent)
{
    ASSERT_FALSE(the_mission().first_person_view);
    set_keys({}, {kCodeR});
    input_frame();
    EXPECT_TRUE(the_mission().first_person_view);
    // Only the lowest byte is compared; the rest of the word is left out of the test.
    EXPECT_EQ(player->control_extra & 0xFFu, 1u);
    // The key state is unchanged and so counts as a second press, which turns the view back.
    input_frame();
    EXPECT_FALSE(the_mission().first_person_view);
    EXPECT_EQ(player->control_extra & 0xFFu, 0u);
}

}  // namespace
}  // namespace zyn::windows

namespace zyn::windows {
namespace {

// The keys through the battle's input into the mission's own step: the
// agent reads the words the input wrote in the same frame.
class BattleInputStepTest : public BattleInputTest {
protected:
    // The input runs before the mission's step with the same frame time. In the other order the
    // agent would act on the words of the frame before.
    void play_frames(int32_t frames)
    {
        for (int32_t i = 0; i < frames; ++i) {
            input_frame(kBattleFrame);
            the_mission().update(kBattleFrame, true);
        }
    }
};

TEST_F(BattleInputStepTest, HoldingForwardWalksThePlayersAgentAlongItsLook)
{
    place(*player, 0.0f, 0.0f);
    // Far from the player, about 42 units away, so that the walk is not disturbed by a fight.
    place(*enemy, 30.0f, 30.0f);
    player->controller = mission::kControllerLocalPlayer;
    view.look_yaw = 0.0f;  // along +y
    view.look_pitch = 0.0f;
    const core::Vec4 start = player->position;
    set_keys({kCodeW});
    play_frames(40);
    EXPECT_GT(player->position.y - start.y, 1.0f);
    // Some sideways drift is allowed, but far less than the way forward.
    EXPECT_LT(std::fabs(player->position.x - start.x), 0.3f);
    // Backwards then.
    const core::Vec4 turned = player->position;
    set_keys({kCodeS});
    play_frames(40);
    EXPECT_LT(player->position.y, turned.y - 0.5f);
}

TEST_F(BattleInputStepTest, HoldingAttackReadiesABlowInTheChosenDirection)
{
    player->controller = mission::kControllerLocalPlayer;
    set_keys({kCodeLeftButton});
    play_frames(10);
    // Ten frames of holding must have started an attack; which phase it has reached is left open.
    EXPECT_NE(player->attack.attack_phase, mission::kAttackIdle);
    set_keys({});
    play_frames(2);
    // Two frames after the button is let go the blow must have left its readying phase, whatever
    // follows.
    EXPECT_NE(player->attack.attack_phase, mission::kAttackReadying);
}

}  // namespace
}  // namespace zyn::windows
