#pragma once
// The water reflection of a main view: its own render view and the two
// targets it draws into, held by the scene from the first frame that showed
// water; all three go back to the resource manager with it.

class RenderView;
class Texture;

struct ReflectionView {
    ReflectionView() = default;
    ~ReflectionView();
    ReflectionView(const ReflectionView&) = delete;
    ReflectionView& operator=(const ReflectionView&) = delete;

    RenderView* view = nullptr;  // from the resource manager's pool
    Texture* color_target = nullptr;
    Texture* depth_target = nullptr;
};
