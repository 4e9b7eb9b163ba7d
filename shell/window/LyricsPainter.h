#pragma once
// Draws one lyrics pane completely from the view model: the "not found" or "welcome" text while no
// lyrics are loaded, else the lines of the sentence mode through one off-screen picture. Every line
// is laid out word-wrapped at its rectangle's width; a line's height is what that layout takes.
// Text before the sung extent of a line with word tags is drawn in the highlight colour.
//
// User-interface thread only (fonts and text layout).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

namespace tl {

class LyricsViewModel;
class SkinDefinition;
struct LyricsFont;
struct ScreenMetrics;

struct LyricsStyle {
    QFont font;
    QColor display;    // background: the skin's display colour
    QColor title;      // lines: the skin's title colour
    QColor highlight;  // the current line and the sung words: the skin's lyrics highlight colour
    int align = 1;     // "LyricsAlign": 0 left, 1 centre, 2 right
    int margin = 2;    // S(2): the left edge of the lines in the multi-line modes
    int rightGap = 4;  // S(4): the right margin is the pane width less this
};

struct LyricsPaneMetrics {
    int width = 0;
    int height = 0;
    int anchor = 0;    // where the current line's top rests in scroll mode
};

enum class LyricsPaneKind { Main, Comparison };

// The strings shown while no lyrics are loaded: while playing, and in every other state.
QString LyricsNotFoundText();
QString LyricsWelcomeText();

// Whether the record's quality asks for smoothed glyphs (the font dialog's "ClearType" box).
bool LyricsFontAntialiased(const LyricsFont& record);
// The record's character height in the handheld's pixels: |height|, 12 for 0, at most 1000.
int LyricsFontPixels(const LyricsFont& record);

// The lyrics font from the settings record; sizes are the handheld's pixels, given through S().
QFont MakeLyricsFont(const LyricsFont& record, int scaledPixelSize);

// The whole style for a skin and screen: its colours, the font record at S(|height|), the
// "LyricsAlign" value (outside 0 to 2 taken as centred) and the margins.
LyricsStyle MakeLyricsStyle(const SkinDefinition& skin, const ScreenMetrics& screen, const LyricsFont& record,
                            int align);

// The height a text takes word-wrapped between left and right; drawn at top when painter is set,
// in `color` with its first `sung` characters in `sungColor`.
int DrawLyricText(QPainter* painter, const QFont& font, int align, int left, int top, int right,
                  const QString& text, const QColor& color, int sung = 0, const QColor& sungColor = {});

// One whole pane painted on `painter` (its origin at the pane's top left).
void PaintLyricsPane(QPainter& painter, const LyricsViewModel& model, LyricsPaneKind kind,
                     const LyricsPaneMetrics& metrics, const LyricsStyle& style);

// The same into a picture of the pane's size, as the pane copies it in one step.
QImage RenderLyricsPane(const LyricsViewModel& model, LyricsPaneKind kind, const LyricsPaneMetrics& metrics,
                        const LyricsStyle& style, qreal devicePixelRatio = 1.0);

}  // namespace tl
