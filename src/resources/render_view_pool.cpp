// The pool of render views: views go back to the pool after the frame that
// drew them, and at most kFreeRenderViews wait there.

#include "resources/render_view.h"
#include "resources/resource_manager.h"

RenderView* ResourceManager::acquire_render_view()
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    if (free_views.empty())
        return new RenderView;
    RenderView* view = free_views.back();
    free_views.pop_back();
    // A recycled view still carries its last user's flags, lights and batches, which a new
    // RenderView would not have.
    view->reset();
    return view;
}

// Only parks the view: it can be handed out again once recycle_render_views has moved it to
// free_views, so a frame still drawing it is not disturbed.
void ResourceManager::release_render_view(RenderView* view)
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    views_to_recycle.push_back(view);
}

void ResourceManager::recycle_render_views()
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    for (RenderView* view : views_to_recycle) {
        if (free_views.size() < static_cast<size_t>(kFreeRenderViews)) {
            view->release_resources();
            free_views.push_back(view);
        } else {
            delete view;
        }
    }
    views_to_recycle.clear();
}

void ResourceManager::free_render_views()
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    for (RenderView* view : views_to_recycle) {
        view->release_resources();
        delete view;
    }
    for (RenderView* view : free_views)
        delete view;
    // Both lists are emptied because their pointers now dangle; a later acquire would otherwise
    // hand out a deleted view.
    views_to_recycle.clear();
    free_views.clear();
}
