/*
 * Lets the user re-time a track's lyrics by stamping rows with the play position. editing_ holds
 * the working times and the tree only shows them: FillList builds one item per editing row in the
 * same order, so a row number means the same in both. A click, Enter or the Mark button ends in
 * MarkSelected, which stamps editing_ and then redraws that one time. Save writes the rows out,
 * has the bridge reload, refills editing_ if the document still belongs to these rows, and
 * rebuilds the tree. Closing by any other way drops the stamps with the dialog.
 */
#include "dialogs/LyricsEditor.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "lyrics/LyricsDocument.h"
#include "lyrics/LyricsLookup.h"
#include "lyrics/TimeTag.h"
#include "lyrics/WordTags.h"
#include "platform/Text.h"
#include "playlist/Playlist.h"
#include "settings/MainSettings.h"
#include "shell/window/PlayerBridge.h"

namespace tl {

namespace {

// What a row shows of its line: the words without their word tags and without the line end a
// ".txt" line keeps; the comparison text is not shown.
QString RowText(const LyricLine& line) {
    // A line read as "la la\r\n" loses the "\n" first and then the "\r". The empty() test lets a
    // line made of nothing but line ends come out as an empty text.
    std::u16string text = ReadWordTags(line.text).text;
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.pop_back();
    return QString::fromStdU16String(text);
}

QString TimeText(double seconds) { return QString::fromStdU16String(FormatTimeTag(seconds)); }

}  // namespace

LyricsEditor::LyricsEditor(PlayerBridge& bridge, std::u16string trackPath, std::u16string lyricsPath,
                           QWidget* parent)
    : QDialog(parent),
      bridge_(bridge),
      trackPath_(std::move(trackPath)),
      lyricsPath_(std::move(lyricsPath)),
      list_(new QTreeWidget(this)) {
    setWindowTitle(tr("Lyrics Editor"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Time"), tr("Lyrics")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setUniformRowHeights(true);
    list_->header()->setStretchLastSection(true);
    // Enter stamps the row: the list keeps it from the dialog, which would take it as OK.
    list_->installEventFilter(this);
    // A double tap can send both signals, so MarkSelected may run more than once for it, each time
    // with the position of that moment.
    connect(list_, &QAbstractItemView::clicked, this, [this] { MarkSelected(); });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this] { MarkSelected(); });

    auto* tools = new QToolBar(this);
    const struct {
        int command;
        QStyle::StandardPixmap icon;
        const char* text;
    } buttons[] = {
        {kEditorSave, QStyle::SP_DialogSaveButton, "Save"},
        {kEditorPlay, QStyle::SP_MediaPlay, "Play"},
        {kEditorPause, QStyle::SP_MediaPause, "Pause"},
        {kEditorStop, QStyle::SP_MediaStop, "Stop"},
        {kEditorRewind, QStyle::SP_MediaSeekBackward, "Back 5 s"},
        {kEditorForward, QStyle::SP_MediaSeekForward, "Forward 5 s"},
        {kEditorMark, QStyle::SP_DialogApplyButton, "Mark"},
    };
    for (const auto& b : buttons) {
        QAction* action = tools->addAction(style()->standardIcon(b.icon), tr(b.text));
        // Action() finds the action again by this number.
        action->setData(b.command);
        action->setToolTip(tr(b.text));
        // The command is copied into the lambda, since the table that b refers to is gone once the
        // constructor returns.
        connect(action, &QAction::triggered, this, [this, command = b.command] { RunCommand(command); });
        actions_.push_back(action);
    }

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the button box reports it through rejected().
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(tools);
    layout->addWidget(close);

    // The rows must be in editing_ before FillList, which reads them from there.
    editing_.Fill(bridge_.Lyrics());
    FillList();
    resize(360, 420);
}

QAction* LyricsEditor::Action(int command) const {
    for (QAction* a : actions_)
        if (a->data().toInt() == command) return a;
    return nullptr;
}

// Rebuilds the whole tree from editing_, with painting held back until the items are in. The items
// are made without a parent and belong to the tree once added. Clearing loses the selection, so
// the first row is selected afterwards, after a save too.
void LyricsEditor::FillList() {
    list_->setUpdatesEnabled(false);
    list_->clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(editing_.RowCount());
    for (const EditorRow& row : editing_.Rows())
        items.push_back(new QTreeWidgetItem({TimeText(row.start), RowText(row.line)}));
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
    SelectRow(0);
    list_->setFocus();
}

// Single selection leaves at most one item here. The result is -1 when nothing is selected, as in
// an empty list.
int LyricsEditor::SelectedRow() const {
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.front());
}

// A row outside the list has no item and changes nothing, so FillList can ask for row 0 of an
// empty list. The item is selected as well as made current because SelectedRow reads the
// selection.
void LyricsEditor::SelectRow(int row) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void LyricsEditor::ShowRowTime(int row) {
    if (QTreeWidgetItem* item = list_->topLevelItem(row)) item->setText(0, TimeText(editing_.Row(row).start));
}

void LyricsEditor::MarkSelected() {
    const int row = SelectedRow();
    if (row < 0) return;
    // The position comes in milliseconds and the rows keep seconds: 83500 becomes 83.5. The shown
    // time is rewritten only when Stamp reports true.
    if (editing_.Stamp(row, static_cast<double>(bridge_.PositionMs()) * 0.001)) ShowRowTime(row);
}

void LyricsEditor::Save() {
    if (editing_.RowCount() == 0) return;
    LyricsDocument& document = bridge_.Lyrics();
    // A failed save returns before any refill, so the stamps stay in the rows and the user can try
    // again.
    if (!editing_.Save(lyricsPath_, document)) {
        const QString text = tr("The lyrics could not be saved to %1.")
                                 .arg(QString::fromStdU16String(DisplayText(lyricsPath_)));
        if (messageHook_) messageHook_(text);
        else QMessageBox::warning(this, QStringLiteral("Tunelume"), text);
        return;
    }
    // The view shows the file just written; the rows then follow the document again.
    const bool reloaded = bridge_.ReloadLyricsIfCurrent(trackPath_);
    // By now the document may hold another track's lyrics. Filling from it then would replace this
    // track's rows, so it is done only after a reload for this track or when the rows still match
    // the document. Otherwise the list is redrawn from the rows as they are.
    if ((reloaded && document.Track() == trackPath_) || editing_.HoldsDocument(document)) editing_.Fill(document);
    FillList();
}

void LyricsEditor::RunCommand(int command) {
    // 0 Stopped, 1 Playing, 2 Paused, 3 Preparing.
    const int state = bridge_.State();
    switch (command) {
    case kEditorSave: Save(); return;
    case kEditorMark: MarkSelected(); return;
    case kEditorPlay:
        // Only from a stop or a pause: playing the entry again would start it over.
        if (state == 0) bridge_.List().PlayEntry(-1);
        else if (state == 2) bridge_.ExecuteCommand(kCmdPlayPause);
        return;
    case kEditorPause:
        // The same command pauses and resumes. While the track is preparing, neither this button
        // nor Play does anything.
        if (state == 1 || state == 2) bridge_.ExecuteCommand(kCmdPlayPause);
        return;
    case kEditorStop: bridge_.ExecuteCommand(kCmdStop); return;
    case kEditorRewind: bridge_.ExecuteCommand(kCmdRew); return;
    case kEditorForward: bridge_.ExecuteCommand(kCmdFF); return;
    default: return;
    }
}

bool LyricsEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            MarkSelected();
            // Returning true ends the key press here; other keys go on to the list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LyricsEditor::FitColumns() {
    // Time takes a third, the line two thirds of what the scroll bar and the frame leave.
    const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // With a list 342 wide, a scroll bar of 16 and a frame of 1, 324 remain and the time column
    // gets 108. The last column stretches over the rest.
    const int room = list_->width() - scroll - 2 * list_->frameWidth();
    if (room > 0) list_->setColumnWidth(0, room / 3);
}

void LyricsEditor::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FitColumns();
}

void RunLyricsEditor(PlayerBridge& bridge, QWidget* owner) {
    const LyricsDocument& document = bridge.Lyrics();
    // A URL or an empty track gives no file path to put a lyrics file beside, so no editor opens.
    if (!document.Loaded() || document.Track().empty() || Playlist::IsUrl(document.Track())) return;
    const MainSettings& settings = bridge.Settings();
    LyricsOptions options;
    options.codePage = static_cast<uint32_t>(settings.lyricsEncode);
    options.useFolder = settings.useFolder != 0;
    options.lyricsFolder = settings.lyricsFolder;
    // The track path is copied into the editor, so it keeps naming this track even if the document
    // moves on to another while the dialog is open.
    LyricsEditor editor(bridge, document.Track(), LyricsPathForTrack(document.Track(), options), owner);
    editor.exec();
}

}  // namespace tl
