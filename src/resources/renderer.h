#pragma once
// The renderer: the objects it keeps on the graphics device and the frame it
// draws. The graphics manager and the render-call queue reach it through
// their renderer hooks, which the program's wiring sets to it.

#include <atomic>
#include <cstdint>

#include "graphics/renderer_hooks.h"

class Renderer final : public RendererHooks {
public:
    void compute_post_effect_flags() override;
    void apply_post_effect_state() override;
    bool render_frame() override;
    [[nodiscard]] int32_t clear_target_counter() const override { return m_clear_target_counter; }
    void count_presented_frame() override { ++m_presented_frames; }
    bool save_screenshot(const EngineString& file_name, int32_t image_format) override;
    bool set_main_effect_parameter(const RenderCall& call) override;

    [[nodiscard]] int32_t presented_frame_count() const { return m_presented_frames; }

private:
    std::atomic<int32_t> m_presented_frames{0};  // counted on the render thread, read at exit
    int32_t m_clear_target_counter = 0;
};

Renderer& renderer();
