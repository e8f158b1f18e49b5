// Empty stand-ins for the map camera, the clicks on the map and the panels
// beside a party until their own files take their place.

#include "windows/map/map_window.h"

namespace zyn::windows {

void MapWindow::camera_input(float dt) { (void)dt; }

void MapWindow::update_camera(float dt) { (void)dt; }

void MapWindow::rescale_map_icons() {}

void MapWindow::map_interaction() {}

void MapWindow::show_tooltip(int kind, int argument)
{
    (void)kind;
    (void)argument;
}

void MapWindow::show_context_menu(int party) { (void)party; }

void MapWindow::show_track_tooltip(int track) { (void)track; }

}  // namespace zyn::windows
