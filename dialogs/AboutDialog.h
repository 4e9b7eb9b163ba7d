#pragma once
// "About": the program's name and version, and how full the stream buffer and the audio output
// buffer are, read again every 500 ms while the dialog is open. OK or Cancel closes it.
//
// Objects: "version", "bufferInfo".
//
// User-interface thread only.
#include <QDialog>
#include <QString>
#include <functional>

#include "shell/window/PlayerBridge.h"

class QLabel;
class QTimer;

namespace tl {

class AboutDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 500;
    using Source = std::function<PlayerBridge::Buffers()>;

    explicit AboutDialog(Source buffers, QWidget* parent = nullptr);

    // "Buffer information", then used and total kilobytes (whole, cut down) and the used share
    // in percent (0 when the total is 0) of the stream buffer and of the audio buffer.
    static QString BufferText(const PlayerBridge::Buffers& b);
    static QString VersionText();

    QLabel* BufferLabel() const { return buffer_; }

private:
    void Refresh();

    Source source_;
    QLabel* buffer_ = nullptr;
    QTimer* timer_ = nullptr;
};

// "About": runs the dialog over `parent` with the bridge's buffers.
void ShowAboutDialog(PlayerBridge& bridge, QWidget* parent);

}  // namespace tl
