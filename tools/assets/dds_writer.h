#pragma once
// Writes DDS files (layout in platform/gfx/dds_file.h) from images: the
// game folder's textures and the tests' fixtures are made with it.

#include <string>

#include "platform/gfx/image.h"

// The file's bytes; empty for an image whose format DDS files cannot hold
// or whose levels do not match its size.
std::string write_dds(const zyn::platform::Image& image);

// An image of one face with the mip chain filled in by halving: every level
// a solid or checked pattern of the two colours (packed ARGB) with checks of
// `check_size` pixels (0: solid), in a format encode_argb can write or a DXT
// format (whose checks are made of whole 4 x 4 blocks).
zyn::platform::Image make_pattern_image(zyn::platform::PixelFormat format, uint32_t width, uint32_t height,
                                        uint32_t levels, uint32_t first_argb, uint32_t second_argb,
                                        uint32_t check_size);

// An image of one face whose every level is a round spot: the centre
// colour in the middle, blending smoothly to the edge colour at the edge of
// the circle that fits the image and beyond (packed ARGB, each channel
// blended), in a format encode_argb can write. A soft spot of alpha on a
// transparent ground is what a blob shadow is drawn with. Levels below
// 4 x 4 no longer show a spot.
zyn::platform::Image make_spot_image(zyn::platform::PixelFormat format, uint32_t width, uint32_t height,
                                     uint32_t levels, uint32_t centre_argb, uint32_t edge_argb);
