/*
 * Edits key bindings by capturing real key presses. The page works on rows_, its own copy made
 * from the settings' key map, and only Apply writes it back. Capture is a small state machine: Arm
 * starts the wait, eventFilter takes key events from the page's widgets, and CaptureKey binds the
 * key, cancels, or lets the event pass, with Disarm ending the wait. Every change to rows_ must be
 * followed by ShowRows, as the list does not watch it.
 */
#include "dialogs/ButtonsPage.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"
#include "settings/MainSettings.h"
#include "shell/window/KeyCodes.h"

namespace tl {

namespace {

// The length is passed along because a string view need not end in a null.
QString Text(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Qt reports a modifier's own press as a key press. For Shift+A the Shift press comes first and
// must not be bound; the A press that follows carries the Shift modifier.
bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

}  // namespace

ButtonsPage::ButtonsPage(const MainSettings& settings, QWidget* parent)
    : OptionsPage(parent), rows_(settings.keyMap) {
    setObjectName(QStringLiteral("buttonsPage"));

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("keyList"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("Functions"), tr("Key")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->header()->setSectionResizeMode(QHeaderView::Fixed);
    list_->header()->setStretchLastSection(false);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // One row per command, in table order; ShowRows and the capture use the list index as the row
    // number in rows_.
    for (const AssignableCommand& c : kAssignableCommands) new QTreeWidgetItem(list_, {Text(c.label), QString()});
    list_->setCurrentItem(list_->topLevelItem(0));
    ShowRows();

    release_ = new QCheckBox(tr("Un-map buttons during background play"), this);
    release_->setObjectName(QStringLiteral("releaseKeyMap"));
    release_->setChecked(settings.releaseKeyMap != 0);
    status_ = new QLabel(tr("Action=Select"), this);
    status_->setObjectName(QStringLiteral("keyStatus"));
    reset_ = new QPushButton(tr("Reset"), this);
    reset_->setObjectName(QStringLiteral("reset"));
    reset_->setAutoDefault(false);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(reset_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MakePageHeading(Title(), this));
    layout->addWidget(list_, 1);
    layout->addWidget(release_);
    layout->addLayout(bottom);

    connect(reset_, &QPushButton::clicked, this, &ButtonsPage::Reset);
    connect(list_, &QWidget::customContextMenuRequested, this, &ButtonsPage::ShowKeyMenu);
    // A key pressed anywhere on the page while armed is the one taken, as the handheld's buttons
    // were whatever had the focus.
    for (QWidget* w : {static_cast<QWidget*>(list_), static_cast<QWidget*>(release_), static_cast<QWidget*>(reset_)})
        w->installEventFilter(this);
    // Watched for its size only; eventFilter treats it apart from the widgets whose keys are
    // captured.
    list_->viewport()->installEventFilter(this);
}

QString ButtonsPage::Title() const { return tr("Buttons"); }

void ButtonsPage::Apply(MainSettings& settings) {
    // Any nonzero releaseKeyMap ticked the box on loading, and it is written back as exactly 1.
    settings.keyMap = rows_.ToKeyMap();
    settings.releaseKeyMap = release_->isChecked() ? 1 : 0;
}

void ButtonsPage::UnmapSelected() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    if (row < 0) return;
    rows_.Clear(row);
    ShowRows();
}

void ButtonsPage::Reset() {
    rows_.Reset();
    ShowRows();
}

void ButtonsPage::ShowRows() {
    for (int row = 0; row < ButtonAssignments::RowCount(); ++row)
        list_->topLevelItem(row)->setText(1, Text(KeyName(rows_.Row(row).key)));
}

void ButtonsPage::FitColumns() {
    // Two thirds for the command, the rest for the key, inside what the scroll bar leaves.
    const int width = list_->viewport()->width();
    list_->header()->resizeSection(0, width * 2 / 3);
    // The remainder, not a third, so that rounding loses no pixel: a width of 301 splits into 200
    // and 101.
    list_->header()->resizeSection(1, width - width * 2 / 3);
}

void ButtonsPage::ShowKeyMenu(const QPoint& at) {
    // A right click on a row makes it current first, so the command acts on the row under the
    // pointer. A click below the rows keeps the current one.
    if (QTreeWidgetItem* item = list_->itemAt(at)) list_->setCurrentItem(item);
    if (!list_->currentItem()) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("keyMenu"));
    QAction* unmap = menu.addAction(tr("Un-map"));
    unmap->setObjectName(QStringLiteral("unmap"));
    // exec gives null when the menu is dismissed, which never equals the action.
    if (menu.exec(list_->viewport()->mapToGlobal(at)) == unmap) UnmapSelected();
}

// Starts the wait for a key. The flag decides the status text and, in CaptureKey, whether Escape
// is used up or passed on.
void ButtonsPage::Arm(bool prompt) {
    armed_ = true;
    prompted_ = prompt;
    status_->setText(prompt ? tr("Press any key...") : tr("Action=Select"));
}

void ButtonsPage::Disarm() {
    armed_ = false;
    prompted_ = false;
    status_->setText(tr("Action=Select"));
}

void ButtonsPage::showEvent(QShowEvent* event) {
    OptionsPage::showEvent(event);
    FitColumns();
    // Each time the page is shown it waits for a key again, without the prompt; hideEvent ends the
    // wait so that none stays pending on a hidden page.
    Arm(false);
}

void ButtonsPage::hideEvent(QHideEvent* event) {
    Disarm();
    OptionsPage::hideEvent(event);
}

// Handles three kinds of event: the viewport's resize, the shortcut override Qt sends ahead of a
// key press, and the press itself. Returning true keeps the event from the watched widget.
bool ButtonsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport()) {
        if (event->type() == QEvent::Resize) FitColumns();
        // The viewport's events are never used up, so the list goes on painting and taking the
        // mouse as usual.
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride && armed_) {
        // While a key is awaited it must reach the page, not a shortcut of the sheet.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Tab and Backtab are left out because they move the focus and are not captured.
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) {
            // Accepting the override tells Qt to deliver the key as an ordinary press, which then
            // comes back through this filter to CaptureKey.
            event->accept();
            return true;
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // A held button repeats: only its first press counts.
    if (armed_ && key->isAutoRepeat()) return true;
    return CaptureKey(watched, key->key(), key->modifiers());
}

// True when the key press was used up here.
bool ButtonsPage::CaptureKey(QObject* watched, int qtKey, Qt::KeyboardModifiers modifiers) {
    if (!armed_) {
        const bool enter = qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
        // Enter on the numeric pad carries the keypad modifier, so that one is masked out; Return
        // with Ctrl, Shift or Alt does not start a capture.
        if (watched == list_ && enter && (modifiers & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The Return that starts the wait is not bound itself: the press is used up here, and
            // while it is held its repeats are dropped by eventFilter.
            Arm(true);
            return true;
        }
        return false;
    }
    // A modifier alone waits for the key it modifies.
    if (IsModifierKey(qtKey)) return true;
    if (qtKey == Qt::Key_Tab || qtKey == Qt::Key_Backtab) {
        // The wait ends but the press passes on, so the focus still moves.
        Disarm();
        return false;
    }
    if (qtKey == Qt::Key_Escape) {
        // Escape after "Press any key..." only cancels the wait; otherwise it goes on to the sheet.
        const bool prompted = prompted_;
        // Disarm clears prompted_, hence the copy taken before it.
        Disarm();
        return prompted;
    }
    // The same numbers the window's key input uses, so a captured key is the key that runs.
    const uint16_t vk = VirtualKeyFromQt(qtKey, modifiers);
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    // A key with no number, or no current row, changes nothing, yet the press is used up and the
    // wait still ends.
    if (vk != 0 && row >= 0) {
        rows_.Assign(row, uint8_t(KeyBinding::kAlways | ModifierFlagsFromQt(modifiers)), vk);
        ShowRows();
    }
    Disarm();
    return true;
}

}  // namespace tl
