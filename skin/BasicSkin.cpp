/*
 * Holds a skin's fallback state: default colours, two rectangles scaled to the screen, and images
 * that start empty. Construction and FreeAll share the same reset methods, so both end with the
 * same colours and rectangles. Load does nothing here.
 */
#include "skin/Skin.h"

namespace tl {

BasicSkin::BasicSkin(ScreenMetrics screen) : screen_(screen) {
    ResetColors();
    ResetRects();
}

void BasicSkin::Load(const std::u16string&) {}

void BasicSkin::FreeAll() {
    background_ = QImage();
    bubble_ = QImage();
    for (ImageStrip& s : strips_) s = ImageStrip();
    version_ = 2;
    ResetColors();
    ResetRects();
}

QRect BasicSkin::Rect(int index) const {
    if (index < 0 || index >= static_cast<int>(rects_.size())) return {};
    return rects_[index];
}

const ImageStrip* BasicSkin::Strip(SkinImage index) const { return Strip(static_cast<int>(index)); }

// Null for an empty strip as well as a bad index, so one check covers both. The pointer refers
// into strips_, and FreeAll empties what it points to.
const ImageStrip* BasicSkin::Strip(int index) const {
    if (index < 0 || index >= kSkinImageCount) return nullptr;
    const ImageStrip& s = strips_[index];
    return s.IsNull() ? nullptr : &s;
}

QRgb BasicSkin::Color(int index) const {
    if (index < 0 || index >= kSkinColorCount) return 0;
    return colors_[index];
}

void BasicSkin::ResetColors() {
    const QRgb lime = qRgb(169, 223, 4);
    const QRgb olive = qRgb(139, 174, 14);
    const QRgb black = qRgb(0, 0, 0);
    colors_ = {lime, black, black, olive, olive, olive};
    disp_ = false;
}

void BasicSkin::ResetRects() {
    const ScreenMetrics& m = screen_;
    // Corners as left, top, right, bottom; the bubble sits just above the bottom bar.
    auto fromCorners = [](int l, int t, int r, int b) { return QRect(l, t, r - l, b - t); };
    // On a 240 x 320 screen at 96 DPI this is left 8, top 320 - 26 - 40 = 254, size 224 x 40.
    rects_[0] = fromCorners(m.Sx(8), m.height - m.Sy(26) - m.Sy(40), m.width - m.Sx(8), m.height - m.Sy(26));
    rects_[1] = fromCorners(m.Sx(10), m.Sy(10), m.Sx(190), m.Sy(30));
}

}  // namespace tl
