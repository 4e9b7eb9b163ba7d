/*
 * Edits the bookmark slots in place. The toolbar and the context menu run the same four commands;
 * each reads the selected row, changes the bookmarks and has Fill rebuild the list from them. The
 * list is only a view: row i is slot i, including the empty slots, so a row index can be used
 * directly as a slot number. The bookmarks are held by reference and must outlive the dialog.
 */
#include "dialogs/BookmarkManager.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/Text.h"
#include "settings/Bookmarks.h"

namespace tl {

namespace {

// The part after the last slash: "/music/a.ogg" gives "a.ogg". A path with no slash is returned
// whole.
QString FileName(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return QString::fromStdU16String(DisplayText(slash == std::u16string::npos ? path : path.substr(slash + 1)));
}

}  // namespace

BookmarkManager::BookmarkManager(Bookmarks& marks, std::vector<std::u16string> extensions,
                                 std::vector<std::u16string> extraExtensions, Chooser choose, QWidget* parent)
    : QDialog(parent),
      marks_(marks),
      extensions_(std::move(extensions)),
      extraExtensions_(std::move(extraExtensions)),
      choose_(std::move(choose)),
      list_(new QTreeWidget(this)) {
    setWindowTitle(tr("Bookmark"));
    list_->setColumnCount(2);
    list_->setHeaderLabels({tr("No."), tr("Title")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(true);
    list_->setColumnWidth(0, 40);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* tools = new QToolBar(this);
    // One table feeds both the toolbar and the menu, so a command added here appears in both with
    // the same handler.
    const std::pair<const char*, void (BookmarkManager::*)()> commands[] = {
        {"Set...", &BookmarkManager::SetSelected},
        {"Up", &BookmarkManager::MoveUp},
        {"Down", &BookmarkManager::MoveDown},
        {"Clear", &BookmarkManager::ClearSelected},
    };
    QMenu* menu = new QMenu(this);
    for (const auto& [text, method] : commands) {
        connect(tools->addAction(tr(text)), &QAction::triggered, this, method);
        connect(menu->addAction(tr(text)), &QAction::triggered, this, method);
    }
    // The position arrives in the viewport's coordinates, not those of the list with its header,
    // so the viewport does the mapping. The menu belongs to the dialog and is shown again on each
    // request.
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(list_->viewport()->mapToGlobal(at)); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(tools);
    layout->addWidget(buttons);
    Fill();
    SelectSlot(0);
}

void BookmarkManager::Fill() {
    // Read before clear(), which destroys the rows and the selection with them. On the first call,
    // from the constructor, the list is empty and this is -1.
    const int selected = SelectedSlot();
    list_->clear();
    for (int i = 0; i < Bookmarks::kSlots; ++i) {
        const std::u16string& path = marks_.Get(i);
        // Slots count from 0, the "No." column from 1. An empty slot still gets its row, with a
        // blank title, to keep row and slot numbers equal.
        auto* row = new QTreeWidgetItem(list_, {QString::number(i + 1), path.empty() ? QString() : FileName(path)});
        row->setToolTip(1, QString::fromStdU16String(DisplayText(path)));
    }
    if (selected >= 0) SelectSlot(selected);
}

int BookmarkManager::SelectedSlot() const {
    const QList<QTreeWidgetItem*> items = list_->selectedItems();
    return items.isEmpty() ? -1 : list_->indexOfTopLevelItem(items.front());
}

void BookmarkManager::SelectSlot(int slot) {
    // topLevelItem gives null for an index out of range, so such a slot leaves the selection
    // unchanged.
    if (QTreeWidgetItem* item = list_->topLevelItem(slot)) {
        list_->setCurrentItem(item);
        item->setSelected(true);
    }
}

void BookmarkManager::SetSelected() {
    const int slot = SelectedSlot();
    if (slot < 0 || !choose_) return;
    ChooserState state;
    state.checkBoxes = false;
    state.extensions = extensions_;
    state.extraExtensions = extraExtensions_;
    // Only the first chosen file is used. A cancelled chooser or an empty result leaves the slot
    // as it was.
    if (choose_(state, this) != kChooserOk || state.result.empty()) return;
    if (!marks_.Set(slot, state.result.front())) {
        QMessageBox::warning(this, QStringLiteral("Tunelume"), tr("This path is too long for a bookmark."));
        return;
    }
    Fill();
}

// Exchanges two slots and leaves the selection on b, the slot the moved bookmark ends up in.
void BookmarkManager::Swap(int a, int b) {
    // Both paths are copied before either slot is written; otherwise the first Set could overwrite
    // the path that the second still needs.
    const std::u16string first = marks_.Get(a);
    const std::u16string second = marks_.Get(b);
    marks_.Set(a, second);
    marks_.Set(b, first);
    Fill();
    // Fill has restored the selection to the old slot, so it is moved to b afterwards.
    SelectSlot(b);
}

void BookmarkManager::MoveUp() {
    const int slot = SelectedSlot();
    // Rules out both the top slot and -1, no selection.
    if (slot > 0) Swap(slot, slot - 1);
}

void BookmarkManager::MoveDown() {
    const int slot = SelectedSlot();
    // The first test is needed: with no selection, -1 + 1 is 0, which would pass the second and
    // swap slots -1 and 0.
    if (slot >= 0 && slot + 1 < Bookmarks::kSlots) Swap(slot, slot + 1);
}

void BookmarkManager::ClearSelected() {
    const int slot = SelectedSlot();
    if (slot < 0) return;
    // An empty path is what marks a slot as free; Fill shows it as a blank title.
    marks_.Set(slot, u"");
    Fill();
}

}  // namespace tl
