/*
 * Draws one cell of a picture whose cells lie side by side in one row.
 */
#include <QPainter>

#include "skin/Skin.h"

namespace tl {

ImageStrip::ImageStrip(QImage image, QSize cell) : image_(std::move(image)), cell_(cell) {}

int ImageStrip::CellCount() const {
    if (IsNull()) return 0;
    return image_.width() / cell_.width();
}

void ImageStrip::Draw(QPainter& painter, QPoint at, int cell) const {
    // A null strip has zero cells, so nothing is drawn.
    if (cell < 0 || cell >= CellCount()) return;
    painter.drawImage(at, image_, QRect(cell * cell_.width(), 0, cell_.width(), cell_.height()));
}

}  // namespace tl
