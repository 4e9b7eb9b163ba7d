#pragma once
// The window's lyrics: the view model over the core's lyrics document, the two panes that paint
// it and the bubble shown while the window is minimised. The window hands it the position timer's
// ticks, each new layout of the display mode, the skin, and minimising and restoring; the menus
// switch the sentence mode through it.
//
// User-interface thread only.
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

#include "lyrics/LyricsViewModel.h"
#include "shell/window/LyricsPainter.h"
#include "skin/ScreenMetrics.h"

class QWidget;

namespace tl {

class LyricsBubble;
class LyricsPane;
class PlayerBridge;
class SkinDefinition;
struct ContentLayout;

class LyricsView : public QObject {
    Q_OBJECT
public:
    // The panes are made as children of paneParent, hidden; the layout shows them. The owner
    // keeps this object alive as long as the panes.
    LyricsView(PlayerBridge& bridge, QWidget* paneParent);
    ~LyricsView() override;

    LyricsPane* MainPane() const { return main_; }
    LyricsPane* ComparisonPane() const { return comparison_; }
    const LyricsViewModel& Model() const { return model_; }
    LyricsBubble* Bubble() const { return bubble_.get(); }

    // Colours from the skin, the lyrics font and margins for the screen; the font follows the
    // settings' font record whenever it was made again.
    void ApplySkin(const SkinDefinition& skin, const ScreenMetrics& screen);
    // A new layout: the pane metrics (unless the mode keeps them) and a full lyrics query at once,
    // so the panes show the present line straight away.
    void ApplyLayout(const ContentLayout& layout);
    // The 333 ms position update: the model queries and the panes repaint when it says so.
    void Update();
    // "SentenceMode" 0 one sentence, 1 scroll, 2 multi-sentence: stored and drawn at once.
    void SetSentenceMode(int mode);
    int SentenceMode() const { return model_.SentenceMode(); }
    // Repaints both panes and gives the bubble the current line.
    void InvalidatePanes();

    // Minimised: the bubble appears (display modes 1 to 4 with "ShowBubble" on) with its skin
    // rectangle placed relative to screenOrigin, the top left of the window's client area.
    void WindowMinimised(QPoint screenOrigin);
    // Restored: the bubble goes.
    void WindowRestored();

Q_SIGNALS:
    // The bubble was tapped: the window should come back ("Show/Hide").
    void restoreRequested();

private:
    void RefreshStyle();
    void PassToBubble();
    void GrabForTest();

    PlayerBridge& bridge_;
    LyricsViewModel model_;
    LyricsPane* main_ = nullptr;
    LyricsPane* comparison_ = nullptr;
    std::unique_ptr<LyricsBubble> bubble_;
    const SkinDefinition* skin_ = nullptr;
    ScreenMetrics screen_{0, 0, 0, 0};
    int bubbleSlack_ = 25;
    quint32 fontGeneration_ = 0;
    int alignSetting_ = 1;
    bool haveStyle_ = false;
    qint64 grabAtMs_ = -1;
    QString grabPath_;
};

}  // namespace tl
