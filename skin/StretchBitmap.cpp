/*
 * Scales a picture of equal cells by drawing each cell into its own place in a new image, so cell
 * borders fall on exact multiples of the new size. The caller's image is replaced at the very end;
 * any refusal leaves it as it was.
 */
#include <QPainter>

#include "skin/PictureFile.h"
#include "skin/Skin.h"

namespace tl {

namespace {

// Proportional size from the other side, rounded to nearest.
int Derive(int other, int num, int den) {
    // Adding half the divisor rounds to nearest: an 8 x 15 cell made 20 high gets (20 * 8 + 7) /
    // 15 = 11 wide.
    return static_cast<int>((static_cast<long long>(other) * num + den / 2) / den);
}

}  // namespace

bool StretchBitmap(QImage& image, int newCellW, int newCellH, int columns, int rows) {
    if (image.isNull() || columns <= 0 || rows <= 0 || newCellW < 0 || newCellH < 0) return false;
    const int cellW = image.width() / columns;
    const int cellH = image.height() / rows;
    // Fewer pixels than cells gives a zero side, which would be a divisor further down.
    if (cellW <= 0 || cellH <= 0) return false;
    if (newCellW == 0 && newCellH == 0) return false;
    if (newCellW == 0) newCellW = Derive(newCellH, cellW, cellH);
    if (newCellH == 0) newCellH = Derive(newCellW, cellH, cellW);
    // A derived side can still round to 0, as for a 1 x 15 cell made 1 high.
    if (newCellW <= 0 || newCellH <= 0) return false;
    const long long outW = static_cast<long long>(newCellW) * columns;
    const long long outH = static_cast<long long>(newCellH) * rows;
    // The limit is checked in 64 bits, before the casts to int and the allocation.
    if (outW > kMaxPictureSide || outH > kMaxPictureSide) return false;
    if (outW == image.width() && outH == image.height()) return true;

    // Whole multiples copy pixels (sharp pixel art); other ratios are filtered. Stretching after
    // the magenta was keyed out keeps filtered edges free of pink.
    const bool whole = newCellW % cellW == 0 && newCellH % cellH == 0;
    const bool alpha = image.hasAlphaChannel();
    QImage out(static_cast<int>(outW), static_cast<int>(outH),
               alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull()) return false;
    out.fill(Qt::transparent);
    QPainter painter(&out);
    // Source mode copies alpha as it is instead of blending it with the cleared image.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            painter.drawImage(QRect(c * newCellW, r * newCellH, newCellW, newCellH), image,
                              QRect(c * cellW, r * cellH, cellW, cellH));
        }
    }
    // Painting has to end before the image is moved away from under the painter.
    painter.end();
    image = std::move(out);
    return true;
}

}  // namespace tl
