#pragma once
// An OpenGL device on EGL without a window (Mesa's llvmpipe where there is
// no GPU), 64 x 64 X8R8G8B8 with D24S8 depth, and helpers that draw quads
// and read the back buffer's pixels. Where no EGL context can be made at
// all the tests are skipped with the reason.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_graphics.h"
#include "platform/gfx/graphics_device.h"

namespace zyn::platform {

// Colours the tests draw and expect, as ARGB.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// Appends one A8R8G8B8 pixel as the device stores it: B, G, R, A.
void push_argb(std::vector<uint8_t>& bytes, uint32_t argb);

}  // namespace zyn::platform

// Half floats as float targets store them (small values flush to zero).
uint16_t float_to_half(float value);
float half_to_float(uint16_t half);

namespace zyn::platform {

// A vertex of the fixture's quads: position, packed ARGB colour, texture coordinates.
struct QuadVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

class GlDeviceFixture : public ::testing::Test {
protected:
    static constexpr uint32_t kSize = 64;

    void SetUp() override;
    void TearDown() override;

    platform::PresentParams params(uint32_t width = kSize, uint32_t height = kSize, uint32_t multisample = 0) const;
    // The vertex layout of QuadVertex, set on the device.
    void use_quad_layout();
    // Two triangles covering x0..x1, y0..y1 (clip space, y up) at depth z, v = 0 at the top.
    void draw_quad(float x0, float y0, float x1, float y1, float z, uint32_t color);
    // A texture of the format with the bytes as its one level.
    platform::TextureId make_texture(platform::PixelFormat format, uint32_t width, uint32_t height,
                                     const std::vector<uint8_t>& bytes);
    // The back buffer's pixels as ARGB, row by row from the top.
    std::vector<uint32_t> read_back_buffer();
    // The ARGB pixel at x, y of the last read (alpha dropped to 0xFF for X8R8G8B8).
    [[nodiscard]] uint32_t pixel(uint32_t x, uint32_t y) const;

    std::unique_ptr<platform::GlGraphicsBackend> backend;
    std::unique_ptr<platform::GraphicsSystem> system;
    std::unique_ptr<platform::GraphicsDevice> device;
    platform::VertexDeclarationId layout = 0;
    std::vector<uint32_t> pixels;
    uint32_t read_width = 0;
};

// Whether two ARGB colours differ by at most `tolerance` in every channel.
::testing::AssertionResult colors_near(uint32_t expected, uint32_t actual, int tolerance = 3);

}  // namespace zyn::platform
