/*
 * Paints image strips in solid colours and reads colours back out of pictures. The constructor
 * builds its strips through AddStrip, which fills each cell with its CellColor; the pixel helpers
 * then compare a picture with an expected colour or with a second picture. The helpers that take a
 * colour force alpha to opaque on both sides, so transparency never decides a match.
 */
#include "TestSkin.h"

#include <QPainter>

namespace tl::test {

// Red comes from the strip and green from the cell: cell 10 gives 16 + 10 * 20 = 216. A cell above
// 11 would pass 255 and no longer fit its channel.
QRgb CellColor(SkinImage strip, int cell) {
    return qRgb(16 + static_cast<int>(strip) * 20, 16 + cell * 20, 77);
}

TestSkin::TestSkin(ScreenMetrics screen, Kind kind) : BasicSkin(screen) {
    colors_ = {kDispColor, kInfoColor, kTitleColor, kSeekColor, kPeekLColor, kPeekRColor};
    AddStrip(SkinImage::Number, 11, 8, 15);
    AddStrip(SkinImage::Status, 4, 9, 9);
    AddStrip(SkinImage::PlayOption, 3, 10, 7);
    AddStrip(SkinImage::Mark, 1, 3, 3);
    if (kind == Kind::Modern) {
        AddStrip(SkinImage::ButtonNormal, 7, 25, 20);
        AddStrip(SkinImage::ButtonPush, 7, 25, 20);
        AddStrip(SkinImage::VolumeSlider, 1, 51, 20);
        AddStrip(SkinImage::VolumeTrack, 1, 10, 20);
    } else {
        version_ = 1;
        AddStrip(SkinImage::Button, 7, 16, 16);
    }
}

// Cell sizes are given unscaled and go through the screen's Sx and Sy first, so the strip's width
// is a whole number of scaled cells.
void TestSkin::AddStrip(SkinImage strip, int cells, int cellW, int cellH) {
    const QSize cell(screen_.Sx(cellW), screen_.Sy(cellH));
    QImage image(cell.width() * cells, cell.height(), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (int i = 0; i < cells; ++i) p.fillRect(QRect(QPoint(i * cell.width(), 0), cell), QColor::fromRgb(CellColor(strip, i)));
    p.end();
    strips_[static_cast<int>(strip)] = ImageStrip(image, cell);
}

QString Mismatch(const QImage& image, const QRect& rect, QRgb color) {
    // Checked first because the loop below reads pixels without any bounds test.
    if (!image.rect().contains(rect)) return QStringLiteral("rect outside the image");
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb got = image.pixel(x, y) | 0xFF000000u;
            if (got != (color | 0xFF000000u)) {
                return QStringLiteral("at %1,%2: %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16, QLatin1Char('0'))
                    .arg(color, 8, 16, QLatin1Char('0'));
            }
        }
    }
    return {};
}

int CountColor(const QImage& image, const QRect& rect, QRgb color) {
    int n = 0;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) n += (image.pixel(x, y) | 0xFF000000u) == (color | 0xFF000000u);
    }
    return n;
}

}  // namespace tl::test

namespace tl::test {

int CountOther(const QImage& image, const QRect& rect, QRgb color) {
    const QRect r = rect.intersected(image.rect());
    return r.width() * r.height() - CountColor(image, r, color);
}

// Pixel x of image is compared with pixel x - dx of other, so both the rect and the rect moved
// left by dx must lie inside the pictures.
bool ShiftedBy(const QImage& image, const QImage& other, const QRect& rect, int dx) {
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != other.pixel(x - dx, y)) return false;
        }
    }
    return true;
}

}  // namespace tl::test
