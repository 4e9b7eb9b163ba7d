/*
 * Shows the version and a live readout of two buffers. The dialog knows the player only through a
 * callable that returns a snapshot of the buffer figures; Refresh calls it, BufferText turns the
 * snapshot into text, and the label takes the result. A timer owned by the dialog repeats this for
 * as long as the dialog exists.
 */
#include "dialogs/AboutDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace tl {

namespace {

qint64 Kilobytes(quint32 bytes) { return qint64(bytes) / 1024; }

// Widened to 64 bits before the multiplication, since used * 100 passes the 32-bit range above
// about 42.9 million bytes. 1536 of 4096 gives 37, cut down from 37.5.
qint64 Percent(quint32 used, quint32 total) { return total == 0 ? 0 : qint64(used) * 100 / qint64(total); }

}  // namespace

AboutDialog::AboutDialog(Source buffers, QWidget* parent) : QDialog(parent), source_(std::move(buffers)) {
    setWindowTitle(tr("About"));
    setObjectName(QStringLiteral("aboutDialog"));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(QStringLiteral(":/artwork/tunelume-48.png")));
    auto* version = new QLabel(VersionText(), this);
    version->setObjectName(QStringLiteral("version"));
    QFont bold = version->font();
    bold.setBold(true);
    version->setFont(bold);
    buffer_ = new QLabel(this);
    buffer_->setObjectName(QStringLiteral("bufferInfo"));
    buffer_->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* head = new QHBoxLayout;
    head->addWidget(icon);
    head->addWidget(version, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(buffer_);
    layout->addStretch(1);
    layout->addWidget(buttons);

    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &AboutDialog::Refresh);
    timer_->start();
    // The first tick comes only after kRefreshMs, so the label is filled here once.
    Refresh();
}

QString AboutDialog::VersionText() { return QStringLiteral("Tunelume V1.39"); }

QString AboutDialog::BufferText(const PlayerBridge::Buffers& b) {
    return QStringLiteral("Buffer information\nStreaming:\t%1 KB / %2 KB (%3 %)\nAudio :\t\t%4 KB / %5 KB (%6 %)")
        .arg(Kilobytes(b.streamUsed))
        .arg(Kilobytes(b.streamTotal))
        .arg(Percent(b.streamUsed, b.streamTotal))
        .arg(Kilobytes(b.audioUsed))
        .arg(Kilobytes(b.audioTotal))
        .arg(Percent(b.audioUsed, b.audioTotal));
}

// An empty source shows a default Buffers instead of calling an empty std::function, which would
// throw.
void AboutDialog::Refresh() { buffer_->setText(BufferText(source_ ? source_() : PlayerBridge::Buffers{})); }

void ShowAboutDialog(PlayerBridge& bridge, QWidget* parent) {
    // The lambda holds the bridge by reference; exec returns only once the dialog is closed, so
    // the reference does not outlive this call.
    AboutDialog dialog([&bridge] { return bridge.BufferInfo(); }, parent);
    dialog.exec();
}

}  // namespace tl
