/*
 * Paints the player's surface from the model's values and turns mouse input into calls on the
 * model. An Invalidate or Refresh call only marks an area; the paint event that follows reads the
 * model afresh, restores the background there and redraws the elements that meet it. Painting also
 * records the time, seek fill, volume and mark boxes it drew, and later refreshes compare with
 * these to skip needless work. The marquee timers are started from painting too, since that is
 * where a text's width is measured. Rebuild resets this shared state for a new skin or size.
 */
#include "skin/PlayerDisplay.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "skin/DisplayReadouts.h"

namespace tl {
namespace {

constexpr int kMarqueeMs = 500;
constexpr int kVolumeMessageMs = 3000;

// The largest size of `font` whose lines are at most `height` pixels high, ascent and descent
// together, as a font asked for by its cell height would be.
QFont FitLineHeight(QFont font, int height) {
    // The search only goes down from `height` and ends at one pixel even if that is still too
    // high, because a pixel size must be positive.
    int size = std::max(1, height);
    font.setPixelSize(size);
    while (size > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--size);
    return font;
}

// The same two strips that DisplayPainter::VolumeSlider needs, so the layout is told of a slider
// only when it can be drawn.
bool HasSlider(const BasicSkin& skin) {
    return skin.Strip(SkinImage::VolumeSlider) && skin.Strip(SkinImage::VolumeTrack);
}

}  // namespace

PlayerDisplay::PlayerDisplay(const BasicSkin& skin, DisplayModel& model, QWidget* parent)
    : QWidget(parent), skin_(&skin), model_(model) {
    // Every pixel is painted from the cached background, so Qt need not clear anything first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The marquee timers only get their interval here; ScrollFor starts them once a text turns out
    // to scroll.
    titleTimer_.setInterval(kMarqueeMs);
    statusTimer_.setInterval(kMarqueeMs);
    volumeTimer_.setSingleShot(true);
    volumeTimer_.setInterval(kVolumeMessageMs);
    connect(&titleTimer_, &QTimer::timeout, this, &PlayerDisplay::StepTitleMarquee);
    connect(&statusTimer_, &QTimer::timeout, this, &PlayerDisplay::StepStatusMarquee);
    connect(&volumeTimer_, &QTimer::timeout, this, &PlayerDisplay::EndVolumeMessage);
    Rebuild(skin, skin.Screen());
}

void PlayerDisplay::Rebuild(const BasicSkin& skin, const ScreenMetrics& screen) {
    skin_ = &skin;
    // The layout comes first: the background and the fonts are both made from it.
    layout_ = DisplayLayout(screen, HasSlider(skin));
    background_ = MakeDisplayBackground(skin, layout_);
    MakeFonts();
    titleTimer_.stop();
    statusTimer_.stop();
    titleMarquee_.Reset();
    statusMarquee_.Reset();
    // A button held during a rebuild is forgotten, so its release posts no command.
    pressed_ = -1;
    looksPressed_ = false;
    draggingVolume_ = false;
    // The shown time is never negative, so -1 makes the next RefreshPosition ask for a repaint.
    timeDrawn_ = -1;
    seekFillDrawn_ = -1;
    volumeEverDrawn_ = false;
    marksShown_ = {};
    // sizeHint() follows the layout, so a parent layout has to ask for it again.
    updateGeometry();
    update();
}

void PlayerDisplay::MakeFonts() {
    const ScreenMetrics& m = layout_.screen;
    QFont sans(QStringLiteral("Sans Serif"));
    sans.setStyleHint(QFont::SansSerif);
    // The format line's longest texts need a narrow face to fit its 120 px.
    sans.setStretch(QFont::Condensed);
    smallFont_ = FitLineHeight(sans, m.Sy(11));
    // The window's own font, at a size that follows the scale like everything else.
    titleFont_ = font();
    titleFont_.setPixelSize(std::max(1, m.Sy(12)));
}

void PlayerDisplay::changeEvent(QEvent* event) {
    // The title font is derived from the widget's font and must be made again. The marquees
    // restart because their offsets belong to the old text width. The format line is not
    // repainted, since its font does not depend on the widget's.
    if (event->type() == QEvent::FontChange) {
        MakeFonts();
        titleMarquee_.Reset();
        statusMarquee_.Reset();
        update(layout_.titleArea);
        update(layout_.status);
    }
    QWidget::changeEvent(event);
}

// --- invalidation

void PlayerDisplay::InvalidateTrackNumber() { update(layout_.trackNumber); }
// update() only queues a repaint, so several of these calls in a row usually end in one paint
// event.
void PlayerDisplay::InvalidateTime() { update(layout_.time); }
void PlayerDisplay::InvalidateSeekBar() { update(layout_.seekBar); }
void PlayerDisplay::InvalidateFormatLine() { update(layout_.formatInk); }
void PlayerDisplay::InvalidatePlayOptions() { update(layout_.playOptions); }
void PlayerDisplay::InvalidateTitle() { update(layout_.titleArea); }
// `statusArea` belongs to the icon, `status` to the text line.
void PlayerDisplay::InvalidateStatusIcon() { update(layout_.statusArea); }
void PlayerDisplay::InvalidatePeakMeter() { update(layout_.peakMeter); }
void PlayerDisplay::InvalidateVolumeSlider() { update(layout_.volumeSlider); }
void PlayerDisplay::InvalidatePanel() { update(layout_.panel); }

void PlayerDisplay::InvalidateStatusLine() {
    if (model_.CurrentIsUrl()) update(layout_.status);
}

void PlayerDisplay::InvalidateMarks() {
    // The old boxes go first, or a mark that moved or was cleared would leave its picture behind.
    for (const QRect& r : marksShown_) {
        if (!r.isEmpty()) update(r);
    }
    const int64_t duration = model_.DurationMs();
    const int32_t marks[2] = {model_.MarkA(), model_.MarkB()};
    for (int i = 0; i < 2; ++i) {
        // A negative mark is unset and gets an empty box, which is neither repainted now nor next
        // time.
        marksShown_[i] = marks[i] >= 0 ? layout_.MarkBox(marks[i], duration) : QRect();
        if (!marksShown_[i].isEmpty()) update(marksShown_[i]);
    }
}

void PlayerDisplay::RefreshPosition() {
    const int shown = DisplayedSeconds(model_.State(), model_.PositionMs(), model_.DurationMs(),
                                       model_.CurrentIsUrl(), model_.TimeReverse());
    if (shown != timeDrawn_) InvalidateTime();
    // Compares filled widths rather than positions, so progress too small to change the bar costs
    // no repaint.
    if (!model_.CurrentIsUrl() && layout_.SeekFill(model_.PositionMs(), model_.DurationMs()) != seekFillDrawn_) {
        InvalidateSeekBar();
    }
}

void PlayerDisplay::RefreshVolume() {
    // The flag is needed because 0 is a real volume, so volumeDrawn_ alone cannot say that nothing
    // was drawn yet.
    if (!volumeEverDrawn_ || model_.Volume() != volumeDrawn_) InvalidateVolumeSlider();
}

void PlayerDisplay::SetPeaks(int left, int right) {
    if (!model_.DrawPeek() || (left == peakLeft_ && right == peakRight_)) return;
    peakLeft_ = left;
    peakRight_ = right;
    InvalidatePeakMeter();
}

void PlayerDisplay::ShowVolumeMessage() {
    volumeMessage_ = true;
    // Starting a running timer restarts it, so during a drag the message stays until 3 s after the
    // last change.
    volumeTimer_.start();
    InvalidateTitle();
}

void PlayerDisplay::EndVolumeMessage() {
    volumeMessage_ = false;
    InvalidateTitle();
}

void PlayerDisplay::StepTitleMarquee() {
    // Only the entry's own text scrolls; a message in its place holds it still.
    const bool showsEntry = !volumeMessage_ && model_.HoldMessage().isEmpty();
    // The marquee is ticked even while held, with scrolling passed as false, and its answer
    // decides whether to repaint.
    if (titleMarquee_.Tick(model_.ScrollTitle() && showsEntry, layout_.screen.Sx(8))) update(layout_.title);
}

void PlayerDisplay::StepStatusMarquee() {
    if (statusMarquee_.Tick(model_.ScrollTitle(), layout_.screen.Sx(8))) update(layout_.status);
}

// --- painting

void PlayerDisplay::paintEvent(QPaintEvent* event) {
    const QRegion& region = event->region();
    QPainter p(this);
    for (const QRect& r : region) {
        // The widget can be larger than the cached background until Rebuild runs. The uncovered
        // part gets the window colour, because an opaque widget must paint every pixel itself.
        const QRect fromBackground = r.intersected(background_.rect());
        if (fromBackground != r) p.fillRect(r, palette().window());
        p.drawImage(fromBackground.topLeft(), background_, fromBackground);
    }

    DisplayPainter d(p, *skin_, layout_);
    // An element is drawn whole if any part of it meets the region; Qt clips the painter to the
    // region, so its neighbours stay untouched.
    auto meets = [&region](const QRect& area) { return !area.isEmpty() && region.intersects(area); };

    for (int i = 0; i < kDisplayButtonCount; ++i) {
        if (meets(layout_.buttons[i])) d.Button(i, i == pressed_ && looksPressed_);
    }
    if (meets(layout_.trackNumber)) d.TrackNumber(model_.CurrentIndex());
    if (meets(layout_.time)) {
        // Stored as it is drawn, so RefreshPosition compares with what is really on the screen,
        // not with what was asked for.
        timeDrawn_ = DisplayedSeconds(model_.State(), model_.PositionMs(), model_.DurationMs(),
                                      model_.CurrentIsUrl(), model_.TimeReverse());
        d.Time(timeDrawn_);
    }
    if (meets(layout_.seekBar)) {
        seekFillDrawn_ = layout_.SeekFill(model_.PositionMs(), model_.DurationMs());
        d.SeekBar(seekFillDrawn_);
    }
    if (meets(layout_.formatInk)) {
        d.FormatLine(FormatLineText(model_.BitRateKbps(), model_.SampleRate(), model_.Channels()), smallFont_);
    }
    if (meets(layout_.playOptions)) d.PlayOptions(model_.RepeatMode(), model_.Shuffle());
    if (meets(layout_.titleArea)) PaintTitle(d);
    if (meets(layout_.statusArea)) d.StatusIcon(model_.State());
    if (meets(layout_.peakMeter) && model_.DrawPeek()) d.PeakMeter(peakLeft_, peakRight_);
    if (meets(layout_.status)) PaintStatusLine(d);
    if (meets(layout_.volumeSlider)) {
        volumeDrawn_ = model_.Volume();
        volumeEverDrawn_ = true;
        d.VolumeSlider(VolumePercent(volumeDrawn_));
    }

    // The marks come last, so no other element covers them.
    const int64_t duration = model_.DurationMs();
    const int32_t marks[2] = {model_.MarkA(), model_.MarkB()};
    for (int i = 0; i < 2; ++i) {
        if (marks[i] < 0) continue;
        const QRect box = layout_.MarkBox(marks[i], duration);
        if (!meets(box)) continue;
        d.Mark(box);
        // Remembered so that InvalidateMarks can erase the box after the mark has moved.
        marksShown_[i] = box;
    }
}

LineScroll PlayerDisplay::ScrollFor(Marquee& marquee, QTimer& timer, const QString& text, const QRect& area) {
    const int width = QFontMetrics(titleFont_).horizontalAdvance(text);
    // A true result means the timer must be set up again: it is stopped, then started only for a
    // text that scrolls. Other repaints leave it running, so they do not delay the next step.
    if (marquee.Measure(width, area.width(), layout_.screen.Sx(25))) {
        timer.stop();
        if (marquee.Scrolls()) timer.start();
    }
    LineScroll scroll;
    scroll.offset = marquee.Offset();
    scroll.cycle = marquee.Cycle();
    // At offset 0 the line is drawn plainly, as it also is with scrolling switched off.
    scroll.active = model_.ScrollTitle() && scroll.offset != 0 && marquee.Scrolls();
    return scroll;
}

void PlayerDisplay::PaintTitle(DisplayPainter& d) {
    // A hold message wins over the volume message, and that over the entry's text. The messages
    // pass an empty scroll state and so stand still.
    const QString hold = model_.HoldMessage();
    if (!hold.isEmpty()) {
        d.TextLine(layout_.title, hold, titleFont_, {});
        return;
    }
    if (volumeMessage_) {
        const int percent = VolumePercent(model_.Volume());
        d.TextLine(layout_.title, tr("Volume %1").arg(percent), titleFont_, {});
        d.VolumeBar(percent, QFontMetrics(titleFont_).height());
        return;
    }
    const QString text = model_.CurrentText();
    d.TextLine(layout_.title, text, titleFont_, ScrollFor(titleMarquee_, titleTimer_, text, layout_.title));
}

void PlayerDisplay::PaintStatusLine(DisplayPainter& d) {
    // Only a URL's status line is ever refreshed, so only a URL's may say anything: a text left
    // from a stream would otherwise stand there stale.
    if (!model_.CurrentIsUrl()) {
        // Without this the timer would go on stepping a line that shows nothing.
        statusTimer_.stop();
        statusMarquee_.Reset();
        return;
    }
    const QString text = StatusLineText(model_.StreamPhase(), model_.StreamBufferPercent(), model_.StreamTitle());
    d.TextLine(layout_.status, text, titleFont_, ScrollFor(statusMarquee_, statusTimer_, text, layout_.status));
}

// --- taps

void PlayerDisplay::mousePressEvent(QMouseEvent* event) {
    // Alt+tap is the desktop's stand-in for tap-and-hold; it belongs to the window's menus.
    if (event->button() != Qt::LeftButton || (event->modifiers() & Qt::AltModifier)) {
        // An ignored event is passed on to the parent widget.
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    // The areas are tested in this order, so a button wins where it overlaps another area.
    if (const int button = layout_.ButtonAt(at); button >= 0) {
        pressed_ = button;
        looksPressed_ = true;
        update(layout_.buttons[button]);
    } else if (layout_.time.contains(at)) {
        model_.SetTimeReverse(!model_.TimeReverse());
        InvalidateTime();
    } else if (layout_.peakMeter.contains(at)) {
        model_.SetDrawPeek(!model_.DrawPeek());
        // Levels from before the switch are dropped, so turning the meter on starts from empty
        // bars.
        peakLeft_ = peakRight_ = 0;
        InvalidatePeakMeter();
    } else if (layout_.seekBand.contains(at)) {
        const int64_t duration = model_.DurationMs();
        // Without a known length there is no target to work out; the tap is still accepted but
        // does nothing.
        if (duration > 0) {
            model_.Seek(layout_.SeekTarget(at.x(), duration));
            RefreshPosition();
        }
    } else if (layout_.volumeSlider.contains(at)) {
        draggingVolume_ = true;
        SetVolumeFromX(at.x());
    } else {
        event->ignore();
        return;
    }
    event->accept();
}

void PlayerDisplay::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (pressed_ >= 0) {
        const bool inside = layout_.buttons[pressed_].contains(at);
        // Sliding off the button lets it up and sliding back pushes it in again; only such a
        // change repaints.
        if (inside != looksPressed_) {
            looksPressed_ = inside;
            update(layout_.buttons[pressed_]);
        }
    }
    if (draggingVolume_) SetVolumeFromX(at.x());
}

void PlayerDisplay::mouseReleaseEvent(QMouseEvent* event) {
    if (pressed_ >= 0) {
        // Copied and cleared before the command is posted, so whatever the command sets off finds
        // no button held. A release outside the button posts nothing.
        const int button = pressed_;
        const bool fire = looksPressed_;
        pressed_ = -1;
        looksPressed_ = false;
        if (fire) {
            update(layout_.buttons[button]);
            model_.PostCommand(kDisplayButtonCommands[button]);
        }
    }
    draggingVolume_ = false;
    event->accept();
}

void PlayerDisplay::SetVolumeFromX(int x) {
    const uint32_t channel = layout_.VolumeAt(x);
    // Both channels get the same level, left in the low word and right in the high: 0x8000 becomes
    // 0x80008000. `channel` must fit in 16 bits, or it would spill into the other word.
    model_.SetVolume(channel | (channel << 16));
    InvalidateVolumeSlider();
    ShowVolumeMessage();
}

}  // namespace tl
