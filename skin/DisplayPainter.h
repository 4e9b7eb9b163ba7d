#pragma once
// Draws the display's elements from the skin at the places DisplayLayout gives. Each call draws
// one element over what is already there (the background has been copied in first); strips are
// drawn at their own, already scaled cell size, never resampled, so they stay sharp.
#include <QFont>
#include <QImage>
#include <QString>

#include "skin/DisplayLayout.h"
#include "skin/Skin.h"

class QPainter;

namespace tl {

// The picture behind everything: the skin's background stretched over the window (light grey
// without one), and with the skin's "Disp" flag the display panel filled and given a sunken edge.
QImage MakeDisplayBackground(const BasicSkin& skin, const DisplayLayout& layout);

// A text line's scroll state as the painter needs it.
struct LineScroll {
    int offset = 0;
    int cycle = 0;
    bool active = false;  // scrolling on, offset not 0, text wider than the area
};

class DisplayPainter {
public:
    DisplayPainter(QPainter& painter, const BasicSkin& skin, const DisplayLayout& layout);

    // `pressed` -1 for none.
    void Button(int index, bool pressed) const;
    void TrackNumber(int32_t index) const;
    void Time(int seconds) const;
    void SeekBar(int fill) const;
    void FormatLine(const QString& text, const QFont& font) const;
    // repeat: 0 none, 1 all, 2 one.
    void PlayOptions(int repeat, bool shuffle) const;
    void StatusIcon(int state) const;
    void PeakMeter(int left, int right) const;
    // A single line in the title colour, vertically centred and cut at the area's edges.
    void TextLine(const QRect& area, const QString& text, const QFont& font, const LineScroll& scroll) const;
    // The volume message's bar under the title, `percent` of its full width.
    void VolumeBar(int percent, int textHeight) const;
    void VolumeSlider(int percent) const;
    void Mark(const QRect& box) const;

private:
    QPainter& p_;
    const BasicSkin& skin_;
    const DisplayLayout& l_;
};

}  // namespace tl
