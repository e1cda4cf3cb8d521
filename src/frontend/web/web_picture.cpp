// Picture files as RGBA pixels; see web_picture.h.
#include "frontend/web/web_picture.h"

#include "pc/bios/video.h"

namespace frakt {

// Expands a picture's palette indexes into RGBA bytes, four per pixel in the same order; out is
// cleared first, so after a failure it is an empty picture and error says why.
bool web_picture_decode(const uint8_t* file, std::size_t size, WebPicture& out, std::string& error) {
    out = WebPicture{};
    PcPicture picture;
    if (!pc_picture_decode(file, size, picture)) {
        // The test for a null or empty file comes first, so file[0] is read only when that byte
        // exists.
        error = !file || size == 0 ? std::string("the file is empty, not a picture")
                                   : "mode " + std::to_string(file[0]) + " is not a picture mode (" +
                                         PC_PICTURE_MODE_LIST + ")";
        return false;
    }
    out.width = picture.info->width;
    out.height = picture.info->height;
    out.rgba.resize(picture.indexes.size() * 4);
    for (std::size_t i = 0; i < picture.indexes.size(); ++i) {
        const uint8_t* rgb = picture.palette[picture.indexes[i]];
        uint8_t* p = &out.rgba[i * 4];
        p[0] = rgb[0];
        p[1] = rgb[1];
        p[2] = rgb[2];
        p[3] = 255;
    }
    return true;
}

}  // namespace frakt
