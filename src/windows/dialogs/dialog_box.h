#pragma once
// The framed box the modal dialogs (message and selection windows) open
// over the window beneath: a container of a fixed place and size showing a
// fitted copy of the mesh "message_window", added as the UI manager's
// topmost top-level widget so that it alone takes the input while it shows.
// The UI manager owns it; the window keeps a pointer that the box itself
// clears when it is deleted (by the window's close or by a reset of the
// user interface), so the window never reaches a box that is gone.

#include "core/text/engine_string.h"
#include "ui/widget_container.h"

namespace zyn::windows {

class DialogBox final : public ui::WidgetContainer {
public:
    DialogBox(const core::EngineString& box_name, DialogBox** owner_slot);
    ~DialogBox() override;

private:
    DialogBox** m_owner_slot;  // the window's pointer to this box
};

// Makes the box named so, stores it in *slot and puts it on top of the UI.
DialogBox& open_dialog_box(const char* name, DialogBox** slot);
// Takes the box (when it still exists) off the UI and deletes it; *slot is null afterwards.
void close_dialog_box(DialogBox** slot);

}  // namespace zyn::windows
