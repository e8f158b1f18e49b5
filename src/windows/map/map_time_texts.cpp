// The time of day and the date on the map's bar. The time of day changes a
// few times a day, so its label is set only when its text changes; the
// module's date hook runs once per whole campaign hour (and at once after
// the window opens).

#include "windows/map/map_time_texts.h"

#include <array>
#include <cmath>

#include "campaign/economy/economy_texts.h"
#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "core/text/language_table.h"
#include "ui/widget.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr double kMapTicksPerHour = 100000.0;
constexpr double kMapHoursPerDay = 24.0;

struct TimeOfDayRow {
    double below_hour;
    const char* key;
};

// The first row whose hour the time is below names it.
constexpr std::array<TimeOfDayRow, 10> kTimeOfDayRows = {{
    {1.0, "ui_midnight"},
    {4.0, "ui_late_night"},
    {6.0, "ui_dawn"},
    {8.0, "ui_early_morning"},
    {11.0, "ui_morning"},
    {13.0, "ui_noon"},
    {16.0, "ui_afternoon"},
    {18.0, "ui_late_afternoon"},
    {20.0, "ui_dusk"},
    {23.0, "ui_evening"},
}};
constexpr const char* kMapLateEveningKey = "ui_midnight";

}  // namespace

const char* map_time_of_day_key(double hour_of_day)
{
    for (const TimeOfDayRow& row : kTimeOfDayRows) {
        if (hour_of_day < row.below_hour)
            return row.key;
    }
    return kMapLateEveningKey;
}

void MapWindow::update_time_texts()
{
    const campaign::Game& game = *campaign::game();
    const double hours = static_cast<double>(campaign::campaign_ticks(game)) / kMapTicksPerHour;
    const core::EngineString& time_of_day = core::localize(
        core::EngineString(map_time_of_day_key(std::fmod(hours, kMapHoursPerDay))));
    if (time_of_day != shown_time_of_day) {
        shown_time_of_day = time_of_day;
        if (time_of_day_text)
            time_of_day_text->set_text(time_of_day);
    }
    const auto whole_hours = static_cast<int32_t>(std::floor(hours));
    if (whole_hours == shown_hour)
        return;
    shown_hour = whole_hours;
    const core::EngineString date = campaign::format_date_text(whole_hours);
    if (date_text)
        date_text->set_text(date);
}

}  // namespace zyn::windows
