/*
 * Builds the chooser window and keeps its folder tree, file list and remembered folder in step.
 * Expanding a tree item reads its sub-folders and collapsing it deletes them. A change of the
 * current item goes through FolderSelected, which stores the folder and, in file mode, refills the
 * list. The items carry the real paths in data roles, and accept collects the result from those,
 * not from the visible text. The signals have to be connected before the root item is expanded,
 * because that expansion is what loads the first level.
 */
#include "dialogs/FileChooserDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

#include "dialogs/ChooserListing.h"
#include "platform/Text.h"

namespace tl {

namespace {

constexpr int kPathRole = Qt::UserRole;       // the item's u16 path, undecodable bytes kept
constexpr int kNameRole = Qt::UserRole + 1;   // the tree item's name as on disk

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
// For labels only. Whatever is compared or handed back goes through Q and U, which keep the string
// unchanged.
QString Shown(const std::u16string& s) { return Q(DisplayText(s)); }
std::u16string U(const QVariant& v) { return v.toString().toStdU16String(); }

}  // namespace

FileChooserDialog::FileChooserDialog(const ChooserState& state, QWidget* parent)
    : QDialog(parent),
      folderMode_(state.folderMode),
      checkBoxes_(state.checkBoxes),
      extensions_(state.extensions),
      extraExtensions_(state.extraExtensions),
      includeSubFolders_(state.includeSubFolders) {
    setWindowTitle(QStringLiteral("Find..."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select directory to find files."), this));

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("folderTree"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(tree_, 1);

    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("fileList"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({QStringLiteral("Filename"), QStringLiteral("Size")});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);  // full-row selection
    list_->setUniformRowHeights(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(checkBoxes_ ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(false);
    // The filter lets FitColumns follow the list's size without subclassing the widget.
    list_->installEventFilter(this);
    layout->addWidget(list_, 1);

    auto* row = new QHBoxLayout;
    subFolders_ = new QCheckBox(QStringLiteral("Include sub-folders"), this);
    subFolders_->setObjectName(QStringLiteral("includeSubFolders"));
    subFolders_->setChecked(includeSubFolders_);
    selectAll_ = new QPushButton(QStringLiteral("Select All"), this);
    selectAll_->setObjectName(QStringLiteral("selectAll"));
    // Otherwise this button could become the dialog's default and Enter would tick rows instead of
    // confirming.
    selectAll_->setAutoDefault(false);
    // Without check boxes only one row is ever returned: there is nothing to tick.
    selectAll_->setEnabled(checkBoxes_);
    row->addWidget(subFolders_);
    row->addStretch(1);
    row->addWidget(selectAll_);
    layout->addLayout(row);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons_->setObjectName(QStringLiteral("buttons"));
    layout->addWidget(buttons_);

    if (folderMode_) {
        list_->hide();
        subFolders_->hide();
        selectAll_->hide();
    }

    connect(buttons_, &QDialogButtonBox::accepted, this, &FileChooserDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &FileChooserDialog::reject);
    connect(selectAll_, &QPushButton::clicked, this, &FileChooserDialog::SelectAll);
    // Connected after setChecked above, so the initial state does not start a listing before the
    // tree has a root.
    connect(subFolders_, &QCheckBox::toggled, this, [this](bool on) {
        includeSubFolders_ = on;
        FillList();
    });
    connect(tree_, &QTreeWidget::itemExpanded, this, &FileChooserDialog::Populate);
    connect(tree_, &QTreeWidget::itemCollapsed, this, &FileChooserDialog::Forget);
    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { FolderSelected(current); });
    // Without check boxes the double-clicked row is already the selected one, so it can be
    // returned at once. With them a double click must not close the dialog, as the ticks decide
    // the result.
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) {
        if (!checkBoxes_) accept();
    });

    // A dialog that covers its owner, as the handheld's full-screen dialogs did.
    if (parent) resize(parent->window()->size().expandedTo(QSize(320, 400)));
    else resize(480, 600);

    auto* root = new QTreeWidgetItem(tree_, {QStringLiteral("My device")});
    root->setData(0, kPathRole, QStringLiteral("/"));
    root->setIcon(0, style()->standardIcon(QStyle::SP_ComputerIcon));
    // The item has no children until it is expanded, so without this policy it would show no
    // expander.
    root->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    root->setExpanded(true);

    std::u16string start = state.initialFolder.empty() ? ChosenFolder() : state.initialFolder;
    if (start.empty()) {
        // Nothing chosen yet in this run: the user's own folder, not the bare root.
        if (const char* home = std::getenv("HOME"); home && *home == '/') start = PathFromNative(home);
    }
    // Comes last because it selects an item, which stores the folder and fills the list; the tree,
    // the list and their connections must all exist by then.
    SelectPath(start);
}

FileChooserDialog::~FileChooserDialog() = default;

std::u16string FileChooserDialog::SelectedFolder() const {
    QTreeWidgetItem* item = tree_->currentItem();
    return item ? U(item->data(0, kPathRole)) : std::u16string();
}

// Walks down from the root one component at a time. For "/music/rock" it expands the root, finds
// "music" among its children, expands that and looks for "rock". If "rock" does not exist, the
// walk ends with "music" selected.
void FileChooserDialog::SelectPath(const std::u16string& folder) {
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    item->setExpanded(true);
    for (const std::u16string& name : ChooserPathComponents(folder)) {
        QTreeWidgetItem* next = nullptr;
        // The children are there to search because setExpanded emits itemExpanded, and Populate
        // runs before it returns. The comparison uses the name on disk, since the label may differ
        // from it.
        for (int i = 0; i < item->childCount() && !next; ++i)
            if (U(item->child(i)->data(0, kNameRole)) == name) next = item->child(i);
        if (!next) break;
        item = next;
        item->setExpanded(true);
    }
    QTreeWidgetItem* before = tree_->currentItem();
    tree_->setCurrentItem(item);
    tree_->scrollToItem(item);
    // setCurrentItem says nothing when the item already was the current one.
    if (before == item) FolderSelected(item);
}

void FileChooserDialog::Populate(QTreeWidgetItem* item) {
    // Children present mean the folder has been read already; reading it again would list each
    // sub-folder twice.
    if (item->childCount() > 0) return;
    const std::u16string path = U(item->data(0, kPathRole));
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon driveIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    for (const ChooserFolder& f : ListChooserFolders(path)) {
        auto* child = new QTreeWidgetItem(item, {Shown(f.name)});
        child->setData(0, kPathRole, Q(ChooserJoin(path, f.name)));
        child->setData(0, kNameRole, Q(f.name));
        child->setIcon(0, f.mountPoint ? driveIcon : folderIcon);
        child->setChildIndicatorPolicy(f.hasSubFolders ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
    }
    // Nothing was found, so the expander goes, even if the item was marked earlier as having
    // sub-folders.
    if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

// Drops the item's whole subtree, which makes the next expansion read the disk again, since
// Populate skips items that still have children.
void FileChooserDialog::Forget(QTreeWidgetItem* item) {
    // The selection moves up to the collapsed item before its children go.
    for (QTreeWidgetItem* at = tree_->currentItem(); at; at = at->parent())
        if (at->parent() == item) {
            // Climbing from "/a/b/c" while "/a" collapses, the loop stops at "b", whose parent is
            // the collapsed item. Selecting "/a" runs FolderSelected, so the remembered folder and
            // the file list move up too. A current item outside the subtree is left alone.
            tree_->setCurrentItem(item);
            break;
        }
    // takeChildren passes ownership to the caller, so the items must be deleted here; each one
    // deletes its own descendants.
    const QList<QTreeWidgetItem*> children = item->takeChildren();
    qDeleteAll(children);
    // Read again at the next expansion; the button stays so that there is one.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

void FileChooserDialog::FolderSelected(QTreeWidgetItem* item) {
    if (!item) return;
    // This is how folder mode delivers its choice: accept leaves the result empty there, and the
    // caller asks ChosenFolder.
    SetChosenFolder(U(item->data(0, kPathRole)));
    if (!folderMode_) FillList();
}

void FileChooserDialog::FillList() {
    if (folderMode_) return;
    // Deletes the old rows together with their ticks, so ticks do not carry over to another folder
    // or to a change of "Include sub-folders".
    list_->clear();
    const std::u16string folder = SelectedFolder();
    if (folder.empty()) return;
    // Override cursors form a stack, so this call needs its restoreOverrideCursor on the way out;
    // a return added in between would leave the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    list_->setUpdatesEnabled(false);
    const std::vector<ChooserRow> rows = ListChooserRows(folder, extensions_, extraExtensions_, includeSubFolders_);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const ChooserRow& r : rows) {
        auto* item = new QTreeWidgetItem({Shown(r.name), Q(ChooserSizeText(r.size))});
        item->setData(0, kPathRole, Q(r.path));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // A box is drawn only for an item that has a check state, so rows in single-choice mode
        // show none.
        if (checkBoxes_) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
        }
        items.push_back(item);
    }
    // The rows go in as one batch while updates are off, which spares a repaint for each. The list
    // owns them from here on.
    list_->addTopLevelItems(items);
    list_->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

void FileChooserDialog::SelectAll() {
    if (!checkBoxes_) return;
    // Ticks each row whether it is highlighted or not.
    for (int i = 0; i < list_->topLevelItemCount(); ++i) list_->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void FileChooserDialog::accept() {
    // The result is filled only here, so it stays empty when the dialog is cancelled.
    result_.clear();
    if (!folderMode_) {
        for (int i = 0; i < list_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list_->topLevelItem(i);
            // With check boxes the highlight does not count: a row that is selected but not ticked
            // is left out.
            const bool chosen = checkBoxes_ ? item->checkState(0) == Qt::Checked : item->isSelected();
            if (!chosen) continue;
            result_.push_back(U(item->data(0, kPathRole)));
            if (!checkBoxes_) break;
        }
    }
    QDialog::accept();
}

bool FileChooserDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only observes the resize; the event still goes on to the list, which has to lay itself out.
    if (watched == list_ && event->type() == QEvent::Resize) FitColumns();
    return QDialog::eventFilter(watched, event);
}

void FileChooserDialog::FitColumns() {
    const int scrollBar = list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list_);
    // Room for the vertical scroll bar is set aside even while it is hidden, so the columns keep
    // their widths when it appears. A list 320 wide with a scroll bar of 16 and a frame of 1
    // leaves 300, split into 200 and 100. The lower bound of 0 covers a list narrower than these
    // margins.
    const int width = std::max(0, list_->width() - scrollBar - 2 * list_->frameWidth() - 2);
    list_->setColumnWidth(0, width * 2 / 3);
    list_->setColumnWidth(1, width / 3);
}

}  // namespace tl
