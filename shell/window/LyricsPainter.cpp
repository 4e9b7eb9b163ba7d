#include "shell/window/LyricsPainter.h"

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "lyrics/LyricsViewModel.h"
#include "settings/LyricsFont.h"
#include "skin/Skin.h"

namespace tl {

namespace {

constexpr int kPlaying = 1;

Qt::Alignment Horizontal(int align) {
    switch (align) {
    case 0: return Qt::AlignLeft;
    case 2: return Qt::AlignRight;
    default: return Qt::AlignHCenter;
    }
}

// Lines keep their line ends in plain-text lyrics: a break inside a line breaks the drawn line,
// one at its end draws nothing. Characters keep their places, so sung extents stay valid.
QString ForDisplay(const std::u16string& s) {
    QString q = QString::fromStdU16String(s);
    while (!q.isEmpty() && (q.back() == u'\n' || q.back() == u'\r')) q.chop(1);
    for (QChar& c : q) {
        if (c == u'\n') c = QChar::LineSeparator;
        else if (c == u'\r') c = QChar(0x200B);  // zero width: "\r\n" breaks once
    }
    return q;
}

struct PaneLine {
    QString text;
    int sung = 0;        // characters drawn as sung
    bool tagged = false; // the text has word tags
};

// The text a pane shows for a slot: the line's text in the main pane, its comparison text (or
// nothing) in the comparison pane.
std::optional<PaneLine> SlotText(const LyricsViewModel& model, int slot, LyricsPaneKind kind) {
    auto line = model.SlotLine(slot);
    if (!line) return std::nullopt;
    const bool comparison = kind == LyricsPaneKind::Comparison;
    PaneLine out;
    if (!comparison) out.text = ForDisplay(line->text.text);
    else if (line->hasComparison) out.text = ForDisplay(line->comparison.text);
    if (slot == 5) {
        if (auto sung = model.SungLength(comparison)) {
            out.tagged = true;
            out.sung = static_cast<int>(std::min<size_t>(*sung, static_cast<size_t>(out.text.size())));
        }
    }
    return out;
}

// The current line: in the highlight colour, or, with word tags, the sung words in the highlight
// colour and the rest in `unsung`.
int DrawCurrent(QPainter* p, const LyricsStyle& st, int left, int top, int right, const PaneLine& line,
                const QColor& whole, const QColor& unsung) {
    if (line.tagged)
        return DrawLyricText(p, st.font, st.align, left, top, right, line.text, unsung, line.sung, st.highlight);
    return DrawLyricText(p, st.font, st.align, left, top, right, line.text, whole);
}

// Slots 6 to 10 from y down while there is room: stops after a line whose bottom is beyond h.
void DrawFollowing(QPainter& p, const LyricsViewModel& model, LyricsPaneKind kind, const LyricsStyle& st, int left,
                   int right, int y, int h) {
    for (int slot = 6; slot <= 10 && y < h; ++slot) {
        auto line = SlotText(model, slot, kind);
        if (!line) break;
        y += DrawLyricText(&p, st.font, st.align, left, y, right, line->text, st.title);
        if (y > h) break;
    }
}

}  // namespace

QString LyricsNotFoundText() {
    return QStringLiteral(
        "Can't find the correspondent lyric, please put the lyric of same name into the same folder of music file\n");
}

QString LyricsWelcomeText() { return QStringLiteral("Welcome To Tunelume!"); }

bool LyricsFontAntialiased(const LyricsFont& record) {
    // Antialiased, ClearType and ClearType natural; the default quality and the others draw plain.
    return record.quality >= 4 && record.quality <= 6;
}

int LyricsFontPixels(const LyricsFont& record) {
    // A zero height is the handheld's default size.
    return record.height == 0 ? 12 : static_cast<int>(std::min<int64_t>(std::abs(int64_t{record.height}), 1000));
}

QFont MakeLyricsFont(const LyricsFont& record, int scaledPixelSize) {
    QFont f;
    const QString face = QString::fromStdU16String(record.FaceName());
    // "System" is the handheld's own face; here it means the desktop's default one.
    if (!face.isEmpty() && face.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0) f.setFamily(face);
    f.setPixelSize(std::max(1, scaledPixelSize));
    if (record.weight > 0) f.setWeight(static_cast<QFont::Weight>(std::clamp<int>(record.weight, 100, 900)));
    f.setItalic(record.italic != 0);
    f.setUnderline(record.underline != 0);
    f.setStrikeOut(record.strikeOut != 0);
    f.setStyleStrategy(LyricsFontAntialiased(record) ? QFont::PreferAntialias : QFont::NoAntialias);
    return f;
}

LyricsStyle MakeLyricsStyle(const SkinDefinition& skin, const ScreenMetrics& screen, const LyricsFont& record,
                            int align) {
    LyricsStyle st;
    st.display = QColor::fromRgb(skin.Color(SkinColor::Disp));
    st.title = QColor::fromRgb(skin.Color(SkinColor::Title));
    st.highlight = QColor::fromRgb(skin.SecondColor(SkinColor2::LyricsHighLight));
    st.margin = screen.Sx(2);
    st.rightGap = screen.Sx(4);
    st.align = (align >= 0 && align <= 2) ? align : 1;
    st.font = MakeLyricsFont(record, screen.Sy(LyricsFontPixels(record)));
    return st;
}

int DrawLyricText(QPainter* painter, const QFont& font, int align, int left, int top, int right, const QString& text,
                  const QColor& color, int sung, const QColor& sungColor) {
    if (text.isEmpty()) return 0;
    // No paint device: a pixel-sized font lays out alike for measuring and drawing.
    QTextLayout layout(text, font);
    QTextOption option(Horizontal(align));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const qreal width = std::max(1, right - left);
    int y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += static_cast<int>(std::ceil(line.height()));
    }
    layout.endLayout();
    if (painter) {
        QList<QTextLayout::FormatRange> formats;
        if (sung > 0) {
            QTextLayout::FormatRange range;
            range.start = 0;
            range.length = std::min<int>(sung, static_cast<int>(text.size()));
            range.format.setForeground(sungColor);
            formats << range;
        }
        painter->setPen(color);
        layout.draw(painter, QPointF(left, top), formats);
    }
    return y;
}

void PaintLyricsPane(QPainter& p, const LyricsViewModel& model, LyricsPaneKind kind, const LyricsPaneMetrics& m,
                     const LyricsStyle& st) {
    const int w = m.width, h = m.height;
    p.fillRect(QRect(0, 0, w, h), st.display);
    p.setFont(st.font);
    if (!model.Loaded()) {
        const QString text = model.State() == kPlaying ? LyricsNotFoundText() : LyricsWelcomeText();
        DrawLyricText(&p, st.font, st.align, 0, 0, w, ForDisplay(text.toStdU16String()), st.title);
        return;
    }
    const int right = w - st.rightGap;
    const std::optional<PaneLine> current = SlotText(model, 5, kind);
    switch (model.SentenceMode()) {
    case 0:
        // One sentence: the title colour; only sung words take the highlight colour.
        if (current) DrawCurrent(&p, st, 0, 0, w, *current, st.title, st.title);
        return;
    case 1: {
        // Both panes scroll by the main text's height, so their lines stay side by side.
        int hc = 0;
        if (auto main = SlotText(model, 5, LyricsPaneKind::Main))
            hc = DrawLyricText(nullptr, st.font, st.align, 0, 0, w, main->text, st.title);
        const int top = model.ScrollTop(m.anchor, hc);
        int y = top;
        for (int slot = 4; slot >= 0; --slot) {
            auto line = SlotText(model, slot, kind);
            if (!line) break;
            y -= DrawLyricText(nullptr, st.font, st.align, st.margin, 0, right, line->text, st.title);
            DrawLyricText(&p, st.font, st.align, st.margin, y, right, line->text, st.title);
            if (y < 0) break;
        }
        y = top;
        if (current) y += DrawCurrent(&p, st, st.margin, top, right, *current, st.highlight, st.title);
        DrawFollowing(p, model, kind, st, st.margin, right, y, h);
        return;
    }
    default: {
        int y = 0;
        if (current) y = DrawLyricText(&p, st.font, st.align, st.margin, 0, right, current->text, st.highlight);
        DrawFollowing(p, model, kind, st, st.margin, right, y, h);
        return;
    }
    }
}

QImage RenderLyricsPane(const LyricsViewModel& model, LyricsPaneKind kind, const LyricsPaneMetrics& metrics,
                        const LyricsStyle& style, qreal devicePixelRatio) {
    const QSize size(std::max(1, metrics.width), std::max(1, metrics.height));
    QImage image(size * devicePixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    PaintLyricsPane(p, model, kind, metrics, style);
    return image;
}

}  // namespace tl
