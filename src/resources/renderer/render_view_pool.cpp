// The pool of render views: views go back to the pool after the frame that
// drew them, and at most kFreeRenderViews wait there.

#include "resources/renderer/render_view.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

RenderView* ResourceManager::acquire_render_view()
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    if (free_views.empty())
        return new RenderView;
    RenderView* view = free_views.back();
    free_views.pop_back();
    view->reset();
    return view;
}

void ResourceManager::release_render_view(RenderView* view)
{
    std::lock_guard<std::mutex> lock(view_pool_lock);
    views_to_recycle.push_back(view);
}

// Views are let go of outside the pool's lock: a view hands its linked view
// back to the pool while it is released (that one is recycled next time).
void ResourceManager::recycle_render_views()
{
    std::vector<RenderView*> released;
    {
        std::lock_guard<std::mutex> lock(view_pool_lock);
        released.swap(views_to_recycle);
    }
    for (RenderView* view : released) {
        view->release_resources();
        std::lock_guard<std::mutex> lock(view_pool_lock);
        if (free_views.size() < static_cast<size_t>(kFreeRenderViews))
            free_views.push_back(view);
        else
            delete view;
    }
}

void ResourceManager::free_render_views()
{
    for (;;) {
        std::vector<RenderView*> released;
        {
            std::lock_guard<std::mutex> lock(view_pool_lock);
            released.swap(views_to_recycle);
            released.insert(released.end(), free_views.begin(), free_views.end());
            free_views.clear();
        }
        if (released.empty())
            return;
        for (RenderView* view : released) {
            view->release_resources();
            delete view;
        }
    }
}

}  // namespace zyn::resources
