#pragma once
// The FreeType face and HarfBuzz font behind a Font (the text module's own use).

#include "engine/text/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <vector>

namespace engine::text {

struct Font::Impl {
    std::vector<uint8_t> data;  // the file, which the face reads from
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    int32_t pixelSize = 0;

    ~Impl();
    // Sets the face (and the shaping font) to a pixel size.
    void setPixelSize(int32_t size);
};

}  // namespace engine::text
