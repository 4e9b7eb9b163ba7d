#pragma once
// A skin whose strips are generated: every cell of every strip is one solid colour of its own,
// so a grabbed image tells which cell was drawn where. Helpers to read grabbed images.
#include <QImage>
#include <QRect>

#include "skin/Skin.h"

namespace tl::test {

// The colour of cell `cell` of strip `strip`; unlike any skin colour or the grey background.
QRgb CellColor(SkinImage strip, int cell);

// Colours of the test skin, all distinct.
constexpr QRgb kDispColor = 0xFFC8E60A;
constexpr QRgb kInfoColor = 0xFF102030;
constexpr QRgb kTitleColor = 0xFF300000;
constexpr QRgb kSeekColor = 0xFF00A0F0;
constexpr QRgb kPeekLColor = 0xFFF00000;
constexpr QRgb kPeekRColor = 0xFF00F000;
constexpr QRgb kLightGrey = 0xFFC0C0C0;

class TestSkin : public BasicSkin {
public:
    enum class Kind { Modern, Old };  // Old: version 1, 16 x 16 button icons, no slider
    explicit TestSkin(ScreenMetrics screen, Kind kind = Kind::Modern);

    void SetDisp(bool on) { disp_ = on; }
    void SetBackground(QImage picture) { background_ = std::move(picture); }
    void DropStrip(SkinImage strip) { strips_[static_cast<int>(strip)] = ImageStrip(); }

private:
    void AddStrip(SkinImage strip, int cells, int cellW, int cellH);
};

// Where `image` differs from `color` inside `rect` ("" when it never does).
QString Mismatch(const QImage& image, const QRect& rect, QRgb color);
// How many pixels of `rect` have `color`.
int CountColor(const QImage& image, const QRect& rect, QRgb color);

}  // namespace tl::test

namespace tl::test {
// How many pixels of `rect` differ from `color`.
int CountOther(const QImage& image, const QRect& rect, QRgb color);
// True when the pixels of `image` in `rect` equal those of `other` moved right by `dx`.
bool ShiftedBy(const QImage& image, const QImage& other, const QRect& rect, int dx);
}  // namespace tl::test
