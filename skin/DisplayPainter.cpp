/*
 * Composes the still background picture and draws single readouts, icons and bars over it through
 * a borrowed QPainter. Positions come from the layout, colours and image strips from the skin. An
 * element whose strip the skin lacks is left out, so the background shows in its place. The
 * painter, skin and layout are held by reference and must outlive the DisplayPainter. The text
 * methods save and restore the painter, so their clip, font and pen do not reach the next element.
 */
#include "skin/DisplayPainter.h"

#include <QPainter>
#include <algorithm>

#include "skin/DisplayReadouts.h"

namespace tl {
namespace {

const QColor kLightGrey(192, 192, 192);
const QColor kEdgeDark(64, 64, 64);
const QColor kEdgeLight(223, 223, 223);

// A sunken edge just inside `r`: dark at the top and left, light at the bottom and right.
void SunkenEdge(QPainter& p, const QRect& r, const ScreenMetrics& m) {
    // At least one pixel, or the edge would vanish at a scale where one unit rounds to 0.
    const int tx = std::max(1, m.Sx(1));
    const int ty = std::max(1, m.Sy(1));
    p.fillRect(QRect(r.left(), r.top(), r.width(), ty), kEdgeDark);
    p.fillRect(QRect(r.left(), r.top(), tx, r.height()), kEdgeDark);
    // QRect::bottom() is the last row inside, hence the + 1: with top 10, height 20 and ty 2 the
    // strip covers rows 28 and 29. It starts tx further right so the bottom left corner stays
    // dark.
    p.fillRect(QRect(r.left() + tx, r.bottom() - ty + 1, r.width() - tx, ty), kEdgeLight);
    p.fillRect(QRect(r.right() - tx + 1, r.top() + ty, tx, r.height() - ty), kEdgeLight);
}

// Both sides must grow by the same whole factor: 480 x 640 over 240 x 320 passes, 480 x 320
// divides evenly but by 2 and 1 and fails. The empty check comes first because the remainders
// would otherwise divide by zero.
bool WholeMultiple(QSize of, QSize base) {
    return !base.isEmpty() && of.width() % base.width() == 0 && of.height() % base.height() == 0 &&
           of.width() / base.width() == of.height() / base.height();
}

}  // namespace

QImage MakeDisplayBackground(const BasicSkin& skin, const DisplayLayout& layout) {
    // A zero-sized window would give a null image, which cannot be painted on, so the size is at
    // least 1 x 1.
    QImage image(layout.window.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(kLightGrey);
    QPainter p(&image);
    const QImage& picture = skin.Background();
    if (!picture.isNull()) {
        // Whole-number enlargements (scale 2 of a picture made for scale 1) stay crisp pixel
        // doubles; any other stretch is smoothed.
        const bool crisp = WholeMultiple(layout.window.size(), picture.size());
        const QImage stretched = picture.scaled(layout.window.size(), Qt::IgnoreAspectRatio,
                                                crisp ? Qt::FastTransformation : Qt::SmoothTransformation);
        p.drawImage(0, 0, stretched);
    }
    // Drawn after the picture, so the panel's plain colour covers that part of it.
    if (skin.Disp()) {
        p.fillRect(layout.panel, QColor::fromRgb(skin.Color(SkinColor::Disp)));
        SunkenEdge(p, layout.panel, layout.screen);
    }
    return image;
}

DisplayPainter::DisplayPainter(QPainter& painter, const BasicSkin& skin, const DisplayLayout& layout)
    : p_(painter), skin_(skin), l_(layout) {}

// `index` selects both the layout cell and the strip cell. It is not checked against the layout's
// buttons, so the caller must keep it in range.
void DisplayPainter::Button(int index, bool pressed) const {
    const QRect& cell = l_.buttons[index];
    if (const ImageStrip* normal = skin_.Strip(SkinImage::ButtonNormal)) {
        // A skin with normal pictures but no pushed ones shows the normal picture in both states.
        const ImageStrip* push = skin_.Strip(SkinImage::ButtonPush);
        (pressed && push ? push : normal)->Draw(p_, cell.topLeft(), index);
        return;
    }
    const ImageStrip* old = skin_.Strip(SkinImage::Button);
    if (!old) return;
    // Old skins have small icons: centred in the button, pushed in by a frame when pressed.
    QPoint at = cell.topLeft() + QPoint((cell.width() - old->CellSize().width()) / 2,
                                        (cell.height() - old->CellSize().height()) / 2);
    if (pressed) {
        SunkenEdge(p_, cell, l_.screen);
        at += QPoint(l_.screen.Sx(1), l_.screen.Sy(1));
    }
    old->Draw(p_, at, index);
}

void DisplayPainter::TrackNumber(int32_t index) const {
    const ImageStrip* digits = skin_.Strip(SkinImage::Number);
    if (!digits) return;
    // The digit is the cell number: index 41 is track 42 and draws cells 0, 4 and 2.
    const std::array<int, 3> cells = TrackCells(index);
    for (int i = 0; i < 3; ++i) digits->Draw(p_, l_.trackDigits[i], cells[i]);
}

void DisplayPainter::Time(int seconds) const {
    const ImageStrip* digits = skin_.Strip(SkinImage::Number);
    if (!digits) return;
    // 125 seconds gives cells 0, 2, 10, 0, 5. A strip of only ten cells loses just the colon,
    // because Draw skips a cell it does not have.
    const std::array<int, 5> cells = TimeCells(seconds);
    for (int i = 0; i < 5; ++i) digits->Draw(p_, l_.timeCells[i], cells[i]);
}

// `fill` is a width in pixels, not a percentage, and is not limited to the bar here. The unfilled
// rest is simply the background.
void DisplayPainter::SeekBar(int fill) const {
    if (fill <= 0) return;
    p_.fillRect(QRect(l_.seekBar.topLeft(), QSize(fill, l_.seekBar.height())),
                QColor::fromRgb(skin_.Color(SkinColor::Seek)));
}

void DisplayPainter::FormatLine(const QString& text, const QFont& font) const {
    if (text.isEmpty()) return;
    p_.save();
    // The text is placed by formatLine and may run past it (TextDontClip); this clip is what stops
    // it. The display repaints exactly formatInk, so ink beyond it would not be erased.
    p_.setClipRect(l_.formatInk, Qt::IntersectClip);
    p_.setFont(font);
    p_.setPen(QColor::fromRgb(skin_.Color(SkinColor::Info)));
    p_.drawText(l_.formatLine, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
    p_.restore();
}

void DisplayPainter::PlayOptions(int repeat, bool shuffle) const {
    const ImageStrip* icons = skin_.Strip(SkinImage::PlayOption);
    if (!icons) return;
    if (repeat == 1) icons->Draw(p_, l_.repeatIcon, 0);
    // Cell 2 is used when the strip has it; a shorter strip shows the repeat-all icon instead.
    if (repeat == 2) icons->Draw(p_, l_.repeatIcon, icons->CellCount() >= 3 ? 2 : 0);
    if (shuffle) icons->Draw(p_, l_.shuffleIcon, 1);
}

void DisplayPainter::StatusIcon(int state) const {
    if (const ImageStrip* icons = skin_.Strip(SkinImage::Status)) icons->Draw(p_, l_.statusIcon, StatusCell(state));
}

void DisplayPainter::PeakMeter(int left, int right) const {
    const int full = l_.peakLeft.width();
    // Levels are percentages of the left bar's width, which serves both bars: 50 of 80 px is 40,
    // and 130 is held at 80.
    auto width = [full](int peak) { return std::clamp(peak * full / 100, 0, full); };
    p_.fillRect(QRect(l_.peakLeft.topLeft(), QSize(width(left), l_.peakLeft.height())),
                QColor::fromRgb(skin_.Color(SkinColor::PeekL)));
    p_.fillRect(QRect(l_.peakRight.topLeft(), QSize(width(right), l_.peakRight.height())),
                QColor::fromRgb(skin_.Color(SkinColor::PeekR)));
}

void DisplayPainter::TextLine(const QRect& area, const QString& text, const QFont& font,
                              const LineScroll& scroll) const {
    if (text.isEmpty()) return;
    p_.save();
    p_.setClipRect(area, Qt::IntersectClip);
    p_.setFont(font);
    p_.setPen(QColor::fromRgb(skin_.Color(SkinColor::Title)));
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip;
    auto drawAt = [&](int x) { p_.drawText(QRect(x, area.top(), std::max(scroll.cycle, area.width()), area.height()), flags, text); };
    if (scroll.active) {
        // The line is a loop of one cycle: the piece from the offset on, then its start again.
        drawAt(area.left() - scroll.offset);
        // With a cycle of 300, an area of 200 and an offset of 150, the loop ends 150 px into the
        // area and a second copy starts there. At offset 50 it ends at 250, outside, so one copy
        // is enough.
        if (scroll.cycle - scroll.offset < area.width()) drawAt(area.left() - scroll.offset + scroll.cycle);
    } else {
        drawAt(area.left());
    }
    p_.restore();
}

void DisplayPainter::VolumeBar(int percent, int textHeight) const {
    if (percent <= 0) return;
    const int bottom = l_.title.top() + l_.title.height();
    // `bottom` is one past the last row. A title at 20, 14 high, with text 10 high gives rows 25
    // to 33; the maximum keeps a taller font's bar from rising above the title.
    const int top = std::max(l_.title.top(), bottom - textHeight + 1);
    p_.fillRect(QRect(l_.volumeBar.left(), top, percent * l_.volumeBar.width() / 100, bottom - top),
                QColor::fromRgb(skin_.Color(SkinColor::Title)));
}

void DisplayPainter::VolumeSlider(int percent) const {
    const ImageStrip* track = skin_.Strip(SkinImage::VolumeSlider);
    const ImageStrip* knob = skin_.Strip(SkinImage::VolumeTrack);
    if (!track || !knob || l_.volumeSlider.isEmpty()) return;
    // The VolumeSlider strip is the track and the VolumeTrack strip the knob, so the knob must be
    // drawn second.
    track->Draw(p_, l_.volumeSlider.topLeft(), 0);
    knob->Draw(p_, QPoint(l_.KnobX(percent), l_.volumeSlider.top()), 0);
}

void DisplayPainter::Mark(const QRect& box) const {
    if (const ImageStrip* mark = skin_.Strip(SkinImage::Mark)) mark->Draw(p_, box.topLeft(), 0);
}

}  // namespace tl
