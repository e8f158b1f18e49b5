/*
 * Builds the item buttons of a popup, sets its container to report the choice, and removes a popup
 * from the UI manager's top-level list. An item's activation asks for the close, and the
 * container's step settings cover the report that follows.
 */
#include "ui/widgets/popup_list.h"

#include <algorithm>

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"

namespace zyn::ui {

void report_chosen_item_on_close(WidgetContainer& items)
{
    items.set_step_mask(kInputBroadcast);
    items.set_step_flags(kStepReportChild);
}

ImageButton& add_popup_item(WidgetContainer& items, core::Vec2 at, core::Vec2 extent, const PopupItemText& look,
                            const core::EngineString& text)
{
    auto item = std::make_unique<ImageButton>();
    item->set_position(at);
    item->set_extent(extent);
    item->set_text_flags(look.flags);
    item->set_text_scale(look.scale);
    item->set_text_offset(look.offset);
    item->set_text(text);
    item->set_step_mask(kEventActivated);
    item->set_step_flags(kStepCloseTop);
    // The container owns the button from here on; the reference lasts only as long as the
    // container keeps that child.
    return static_cast<ImageButton&>(items.add_child(std::move(item)));
}

bool delete_top_level(const Widget* widget)
{
    std::vector<std::unique_ptr<Widget>>& top = ui_manager().top_levels;
    // The pointer is only compared, not followed, so the caller need not know whether the widget
    // still exists.
    const auto found = std::find_if(top.begin(), top.end(),
                                    [widget](const std::unique_ptr<Widget>& entry) { return entry.get() == widget; });
    if (found == top.end())
        return false;
    // The widget is taken out and its entry erased before it is destroyed, so its destructor runs
    // while the list no longer holds it or an empty entry.
    std::unique_ptr<Widget> closing = std::move(*found);
    top.erase(found);
    closing.reset();
    return true;
}

}  // namespace zyn::ui
