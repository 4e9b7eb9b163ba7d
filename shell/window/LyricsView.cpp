/*
 * Feeds the playback position and state into the lyrics model and repaints both panes when the
 * model reports a change. Layout and sentence mode changes drop the model's remembered position
 * first, so the next query is a full one, and then repaint regardless. Font and alignment changes
 * are found by polling, since each update compares them with what was last applied. While a bubble
 * exists, the same repaint path hands it the current line.
 */
#include "shell/window/LyricsView.h"

#include <QGuiApplication>
#include <algorithm>
#include <QScreen>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "settings/LyricsFont.h"
#include "shell/window/ContentLayout.h"
#include "shell/window/LyricsBubble.h"
#include "shell/window/LyricsPane.h"
#include "shell/window/PlayerBridge.h"
#include "skin/Skin.h"

namespace tl {

LyricsView::LyricsView(PlayerBridge& bridge, QWidget* paneParent)
    : bridge_(bridge), model_(bridge.Lyrics()) {
    model_.SetSentenceMode(bridge_.SentenceMode());
    model_.SetShowMode(bridge_.ShowMode());
    main_ = new LyricsPane(model_, LyricsPaneKind::Main, paneParent);
    comparison_ = new LyricsPane(model_, LyricsPaneKind::Comparison, paneParent);
    main_->setObjectName(QStringLiteral("lyricsMainPane"));
    comparison_->setObjectName(QStringLiteral("lyricsComparisonPane"));
    main_->hide();
    comparison_->hide();
    // For the end-to-end test: "MS:PATH" saves a picture of the main pane once the lyrics were
    // drawn for a position at or after MS.
    const QString grab = qEnvironmentVariable("TUNELUME_GRAB_LYRICS");
    // The split is at the first colon, so the path may hold others: "1500:/tmp/a.png" gives 1500
    // and "/tmp/a.png". An empty, negative or unreadable number leaves the grab off.
    if (const qsizetype colon = grab.indexOf(u':'); colon > 0) {
        bool ok = false;
        const qint64 ms = grab.left(colon).toLongLong(&ok);
        if (ok && ms >= 0) {
            grabAtMs_ = ms;
            grabPath_ = grab.mid(colon + 1);
        }
    }
}

LyricsView::~LyricsView() = default;

void LyricsView::ApplySkin(const SkinDefinition& skin, const ScreenMetrics& screen) {
    // Only the address is kept, so the skin object must outlive its use here.
    skin_ = &skin;
    screen_ = screen;
    bubbleSlack_ = screen.Sx(25);
    // New colours may come with an unchanged font and alignment, which RefreshStyle would
    // otherwise take as nothing to do.
    haveStyle_ = false;
    RefreshStyle();
}

void LyricsView::RefreshStyle() {
    if (!skin_) return;
    const quint32 generation = bridge_.LyricsFontGeneration();
    const int align = bridge_.LyricsAlign();
    if (haveStyle_ && generation == fontGeneration_ && align == alignSetting_) return;
    haveStyle_ = true;
    fontGeneration_ = generation;
    alignSetting_ = align;
    const LyricsStyle style = MakeLyricsStyle(*skin_, screen_, bridge_.LyricsFontRecord(), align);
    main_->SetStyle(style);
    comparison_->SetStyle(style);
}

void LyricsView::ApplyLayout(const ContentLayout& layout) {
    model_.SetShowMode(layout.mode);
    if (layout.setsLyricMetrics) {
        const LyricsPaneMetrics m{layout.paneWidth, layout.paneHeight, layout.anchor};
        main_->SetMetrics(m);
        comparison_->SetMetrics(m);
    }
    model_.ForgetPosition();
    Update();
    InvalidatePanes();
}

void LyricsView::Update() {
    RefreshStyle();
    if (model_.Update(bridge_.PositionMs(), bridge_.State())) InvalidatePanes();
    // LastPosition is in seconds and the limit in milliseconds: 1.5 becomes 1500.
    if (grabAtMs_ >= 0 && model_.Loaded() && model_.LastPosition() * 1000.0 >= grabAtMs_) GrabForTest();
}

void LyricsView::GrabForTest() {
    // Cleared before the grab, so later ticks do not save again even if this one fails.
    grabAtMs_ = -1;
    const bool saved = main_->grab().save(grabPath_, "PNG");
    std::fprintf(stderr, "Lyrics grab: %lld %s\n", static_cast<long long>(std::llround(model_.LastPosition() * 1000.0)),
                 saved ? "saved" : "failed");
    std::fflush(stderr);
}

void LyricsView::SetSentenceMode(int mode) {
    bridge_.SetSentenceMode(mode);
    model_.SetSentenceMode(mode);
    // The one-sentence query leaves the neighbours as they were: ask again for the new mode.
    model_.ForgetPosition();
    Update();
    InvalidatePanes();
}

void LyricsView::InvalidatePanes() {
    main_->update();
    comparison_->update();
    PassToBubble();
}

void LyricsView::PassToBubble() {
    if (!bubble_) return;
    const auto current = model_.SlotLine(5);
    QString text = current ? QString::fromStdU16String(current->text.text) : QString();
    // One line in the bubble: the line ends a plain-text line keeps are not part of it.
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r')) text.chop(1);
    bubble_->SetText(text);
}

void LyricsView::WindowMinimised(QPoint screenOrigin) {
    const int mode = bridge_.ShowMode();
    // An existing bubble is kept, so a repeated minimise does not make a second one.
    if (bubble_ || !skin_ || mode < 1 || mode > 4 || !bridge_.ShowBubble()) return;
    bubble_ = std::make_unique<LyricsBubble>(skin_->Bubble(), skin_->Rect(1), bubbleSlack_);
    connect(bubble_.get(), &LyricsBubble::restoreRequested, this, &LyricsView::restoreRequested);
    QPoint at = screenOrigin + skin_->Rect(0).topLeft();
    // Kept on the screen the window was on.
    if (QScreen* s = QGuiApplication::screenAt(screenOrigin)) {
        const QRect free = s->availableGeometry();
        // On a screen spanning 0 to 1919 a bubble 400 wide may start at 1519 at most. The inner
        // max keeps the upper bound from falling below the lower one, which std::clamp does not
        // allow, when the bubble is wider than the screen.
        at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() - bubble_->width())));
        at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() - bubble_->height())));
    }
    bubble_->move(at);
    PassToBubble();
    bubble_->show();
    bubble_->raise();
}

void LyricsView::WindowRestored() {
    if (!bubble_) return;
    // A tap on the bubble is what restores the window: it goes once its own event is done.
    bubble_->hide();
    // Releasing empties the pointer at once, so the next minimise can make a new bubble while Qt
    // still deletes this one.
    bubble_.release()->deleteLater();
}

}  // namespace tl
