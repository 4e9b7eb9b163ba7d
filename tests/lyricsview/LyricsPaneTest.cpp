// The lyrics panes as the user sees them, checked on grabbed pictures: where the current line sits
// in scroll mode, which colour each mode draws it in, word tags never shown and the sung words
// highlighted, the comparison texts, the texts without lyrics, and the lyrics font.
#include <QPainter>
#include <QTest>
#include <functional>
#include <memory>

#include "lyrics/LyricsDocument.h"
#include "lyrics/LyricsViewModel.h"
#include "settings/LyricsFont.h"
#include "shell/window/LyricsPainter.h"
#include "shell/window/LyricsPane.h"
#include "tests/lyricsview/LyricsQtTestUtil.h"

using namespace tl;

namespace {

constexpr int kPlaying = 1;
const QColor kBack(0, 0, 0), kTitle(0, 0, 255), kHigh(255, 0, 0);

// Drawn text is smoothed against the black background, so a pixel of the title colour has only
// blue in it and one of the highlight colour only red.
bool IsHigh(QRgb c) { return qRed(c) > 0 && qBlue(c) == 0 && qGreen(c) == 0; }
bool IsTitle(QRgb c) { return qBlue(c) > 0 && qRed(c) == 0 && qGreen(c) == 0; }

QRect Box(const QImage& image, const std::function<bool(QRgb)>& is) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (is(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
}

LyricsStyle Style(int pixels) {
    LyricsStyle st;
    st.font = MakeLyricsFont(LyricsFont{}, pixels);
    st.display = kBack;
    st.title = kTitle;
    st.highlight = kHigh;
    st.align = 1;
    st.margin = 2;
    st.rightGap = 4;
    return st;
}

// A pane of `size` with one text drawn at top, as the expectation.
QImage Expected(QSize size, const LyricsStyle& st, int left, int top, int right, const QString& text, QColor color,
                int sung = 0) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(st.display);
    QPainter p(&image);
    DrawLyricText(&p, st.font, st.align, left, top, right, text, color, sung, st.highlight);
    return image;
}

}  // namespace

class LyricsPaneTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void scrollModeRaisesTheCurrentLineFromTheAnchor();
    void theLastLineRestsAtTheAnchor();
    void oneSentenceDrawsInTheTitleColour();
    void multiSentenceStartsWithTheCurrentLine();
    void wordTagsAreHiddenAndSungWordsHighlighted();
    void comparisonPaneShowsTheComparisonTexts();
    void withoutLyricsTheNoticeFollowsTheState();
    void theFontRecordShapesTheText();

private:
    void Load(std::u16string_view lrc) { doc_->LoadFromBytes(test::Utf16LeFile(lrc), LyricsFileKind::Lrc, 0); }
    QImage Grab(LyricsPaneKind kind = LyricsPaneKind::Main);

    std::unique_ptr<LyricsDocument> doc_;
    std::unique_ptr<LyricsViewModel> model_;
    LyricsStyle style_;
    LyricsPaneMetrics metrics_{300, 200, 85};
};

void LyricsPaneTest::init() {
    doc_ = std::make_unique<LyricsDocument>();
    model_ = std::make_unique<LyricsViewModel>(*doc_);
    // A font whose line is 20 pixels high where one exists: at 12.0 s that line has risen to 75.
    style_ = Style(16);
    for (int px = 10; px <= 30; ++px) {
        const LyricsStyle st = Style(px);
        if (DrawLyricText(nullptr, st.font, st.align, 0, 0, metrics_.width, "Current line", kHigh) == 20) {
            style_ = st;
            break;
        }
    }
}

QImage LyricsPaneTest::Grab(LyricsPaneKind kind) {
    LyricsPane pane(*model_, kind);
    pane.resize(metrics_.width, metrics_.height);
    pane.SetStyle(style_);
    pane.SetMetrics(metrics_);
    return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void LyricsPaneTest::scrollModeRaisesTheCurrentLineFromTheAnchor() {
    Load(u"[00:06.00]Before\n[00:10.00]Current line\n[00:14.00]After\n");
    model_->SetSentenceMode(1);
    const int hc = DrawLyricText(nullptr, style_.font, 1, 0, 0, metrics_.width, "Current line", kHigh);
    const QSize size(metrics_.width, metrics_.height);
    const int right = metrics_.width - 4;
    struct Case {
        int ms;
        int top;
    };
    // At 12.0 s half the line's time is gone: it has risen by half its height (75 for 20 pixels).
    for (const Case c : {Case{10000, 85}, Case{12000, int(85 - 0.5 * hc)}, Case{13000, int(85 - 0.75 * hc)}}) {
        model_->Update(c.ms, kPlaying);
        if (c.ms == 12000) QCOMPARE(model_->ScrollTop(85, 20), 75);
        const QImage shot = Grab();
        const QRect high = Box(shot, IsHigh);
        QVERIFY2(!high.isEmpty(), qPrintable(QString::number(c.ms)));
        QCOMPARE(high, Box(Expected(size, style_, 2, c.top, right, "Current line", kHigh), IsHigh));
        // The line before stands above it, the line after below, both in the title colour.
        const QRect before = Box(shot.copy(0, 0, metrics_.width, high.top()), IsTitle);
        const QRect after = Box(shot.copy(0, high.bottom() + 1, metrics_.width, metrics_.height), IsTitle);
        QVERIFY(!before.isEmpty() && !after.isEmpty());
    }
}

void LyricsPaneTest::theLastLineRestsAtTheAnchor() {
    Load(u"[00:06.00]Before\n[00:10.00]Current line\n");
    model_->SetSentenceMode(1);
    model_->Update(30000, kPlaying);
    const QImage shot = Grab();
    QCOMPARE(Box(shot, IsHigh), Box(Expected(shot.size(), style_, 2, 85, metrics_.width - 4, "Current line", kHigh),
                                    IsHigh));
}

void LyricsPaneTest::oneSentenceDrawsInTheTitleColour() {
    Load(u"[00:06.00]Before\n[00:10.00]Current line\n[00:14.00]After\n");
    model_->SetSentenceMode(0);
    model_->Update(11000, kPlaying);
    const QImage shot = Grab();
    QVERIFY(Box(shot, IsHigh).isEmpty());
    QCOMPARE(shot, Expected(shot.size(), style_, 0, 0, metrics_.width, "Current line", kTitle));
}

void LyricsPaneTest::multiSentenceStartsWithTheCurrentLine() {
    Load(u"[00:06.00]Before\n[00:10.00]Current line\n[00:14.00]After\n[00:18.00]Later\n");
    model_->SetSentenceMode(2);
    model_->Update(11000, kPlaying);
    const QImage shot = Grab();
    const int right = metrics_.width - 4;
    QImage expected = Expected(shot.size(), style_, 2, 0, right, "Current line", kHigh);
    {
        QPainter p(&expected);
        int y = DrawLyricText(nullptr, style_.font, 1, 2, 0, right, "Current line", kHigh);
        y += DrawLyricText(&p, style_.font, 1, 2, y, right, "After", kTitle);
        DrawLyricText(&p, style_.font, 1, 2, y, right, "Later", kTitle);
    }
    QCOMPARE(shot, expected);
}

void LyricsPaneTest::wordTagsAreHiddenAndSungWordsHighlighted() {
    Load(u"[00:10.00]<00:10.00>Hello <00:11.00>world\n[00:14.00]After\n");
    const QSize size(metrics_.width, metrics_.height);
    // One sentence: "Hello" sung at 10.5 s, both words at 11.2 s; the tags never show.
    model_->SetSentenceMode(0);
    model_->Update(10500, kPlaying);
    QImage shot = Grab();
    QCOMPARE(shot, Expected(size, style_, 0, 0, metrics_.width, "Hello world", kTitle, 6));
    const QRect sung = Box(shot, IsHigh), unsung = Box(shot, IsTitle);
    QVERIFY(!sung.isEmpty() && !unsung.isEmpty());
    QVERIFY(sung.right() < unsung.left());
    model_->Update(11200, kPlaying);
    shot = Grab();
    QVERIFY(Box(shot, IsTitle).isEmpty());
    QCOMPARE(shot, Expected(size, style_, 0, 0, metrics_.width, "Hello world", kHigh));

    // Scroll mode: the same split on the current line; multi-sentence draws it whole.
    model_->SetSentenceMode(1);
    model_->ForgetPosition();
    model_->Update(10500, kPlaying);
    shot = Grab();
    const int top = model_->ScrollTop(85, DrawLyricText(nullptr, style_.font, 1, 0, 0, metrics_.width, "Hello world", kHigh));
    const QImage line = Expected(size, style_, 2, top, metrics_.width - 4, "Hello world", kTitle, 6);
    QCOMPARE(Box(shot, IsHigh), Box(line, IsHigh));
    model_->SetSentenceMode(2);
    model_->ForgetPosition();
    model_->Update(10500, kPlaying);
    shot = Grab();
    QCOMPARE(Box(shot, IsHigh), Box(Expected(size, style_, 2, 0, metrics_.width - 4, "Hello world", kHigh), IsHigh));
}

void LyricsPaneTest::comparisonPaneShowsTheComparisonTexts() {
    Load(u"[00:10.00]Hello`Bonjour\n[00:14.00]Alone\n[00:18.00]Again`Encore\n");
    model_->SetSentenceMode(2);
    model_->Update(10500, kPlaying);
    const QImage shot = Grab(LyricsPaneKind::Comparison);
    const int right = metrics_.width - 4;
    QImage expected = Expected(shot.size(), style_, 2, 0, right, "Bonjour", kHigh);
    {
        // The line without a comparison text shows nothing and takes no room.
        QPainter p(&expected);
        DrawLyricText(&p, style_.font, 1, 2, DrawLyricText(nullptr, style_.font, 1, 2, 0, right, "Bonjour", kHigh), right,
                      "Encore", kTitle);
    }
    QCOMPARE(shot, expected);
    model_->Update(14500, kPlaying);
    QVERIFY(Box(Grab(LyricsPaneKind::Comparison), IsHigh).isEmpty());
}

void LyricsPaneTest::withoutLyricsTheNoticeFollowsTheState() {
    doc_->LoadForTrack(u"/no/such/folder/track.mp3", {});
    const QSize size(metrics_.width, metrics_.height);
    QCOMPARE(Grab(), Expected(size, style_, 0, 0, metrics_.width, LyricsWelcomeText(), kTitle));
    model_->Update(1000, kPlaying);
    const QImage playing = Grab();
    QCOMPARE(playing, Expected(size, style_, 0, 0, metrics_.width, LyricsNotFoundText().trimmed(), kTitle));
    model_->Update(1000, 2);
    const QImage paused = Grab();
    QCOMPARE(paused, Expected(size, style_, 0, 0, metrics_.width, LyricsWelcomeText(), kTitle));
    // The long notice wraps over several lines.
    QVERIFY(Box(playing, IsTitle).height() > 2 * Box(paused, IsTitle).height());
}

void LyricsPaneTest::theFontRecordShapesTheText() {
    LyricsFont record;
    record.weight = 700;
    record.italic = 1;
    const QFont f = MakeLyricsFont(record, 24);
    QVERIFY(f.bold());
    QVERIFY(f.italic());
    QCOMPARE(f.pixelSize(), 24);
    Load(u"[00:01.00]Size\n");
    model_->SetSentenceMode(0);
    model_->Update(1500, kPlaying);
    const QRect small = Box(Grab(), IsTitle);
    style_.font = MakeLyricsFont(LyricsFont{}, 40);
    const QRect large = Box(Grab(), IsTitle);
    QVERIFY2(large.height() > small.height() * 3 / 2, qPrintable(QStringLiteral("%1 %2").arg(small.height()).arg(large.height())));
}

QTEST_MAIN(LyricsPaneTest)
#include "LyricsPaneTest.moc"
