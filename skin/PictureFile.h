#pragma once
// Reading the picture files a skin names.
#include <QImage>
#include <string>

namespace tl {

// Pictures larger than this on either side are refused before they are decoded, so a header that
// claims 100000 x 100000 pixels cannot exhaust memory.
constexpr int kMaxPictureSide = 8192;

// A Windows bitmap (or a PNG) from `path`; null when the file is missing, not such a picture,
// broken or too large. Any file name works, also one that is not valid text.
QImage LoadPictureFile(const std::u16string& path);

// Every pure magenta (255, 0, 255) pixel becomes transparent; the image becomes ARGB32 premultiplied.
void MakeMagentaTransparent(QImage& image);

}  // namespace tl
