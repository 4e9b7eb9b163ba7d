// The "Presets" page: the preset files of the data folder's "Presets", loaded into the engine,
// saved from it and deleted. A row keeps the name as the file gives it (up to its first "."),
// so loading a row looks for that name's file; the engine changes only when the file is there and
// is a version 100 preset.
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/EffectPages.h"
#include "dialogs/SavePresetDialog.h"
#include "platform/Text.h"
#include "settings/Presets.h"
#include "shell/window/PlayerBridge.h"

#include <unistd.h>

namespace tl {

PresetsPage::PresetsPage(PlayerBridge& bridge, QWidget* parent) : EffectPage(bridge, parent) {
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("presets"));
    list_->setColumnCount(1);
    list_->setHeaderLabels({tr("Name")});
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    list_->installEventFilter(this);

    load_ = new QPushButton(tr("Load"), this);
    load_->setObjectName(QStringLiteral("load"));
    save_ = new QPushButton(tr("Save..."), this);
    save_->setObjectName(QStringLiteral("save"));
    delete_ = new QPushButton(tr("Delete"), this);
    delete_->setObjectName(QStringLiteral("delete"));
    for (QPushButton* b : {load_, save_, delete_}) b->setAutoDefault(false);

    connect(load_, &QPushButton::clicked, this, &PresetsPage::Load);
    connect(save_, &QPushButton::clicked, this, &PresetsPage::Save);
    connect(delete_, &QPushButton::clicked, this, &PresetsPage::Delete);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { Load(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { delete_->setEnabled(SelectedRow() >= 0); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(load_);
    buttons->addWidget(save_);
    buttons->addWidget(delete_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    if (std::optional<std::u16string> folder = PresetsFolder()) folder_ = *folder;
    Fill();
    delete_->setEnabled(false);
}

void PresetsPage::Fill() {
    list_->clear();
    names_.clear();
    if (folder_.empty()) return;
    for (const std::u16string& name : ListPresets(folder_)) AppendRow(name);
}

void PresetsPage::AppendRow(const std::u16string& name) {
    names_.push_back(name);
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdU16String(DisplayText(name)));
}

int PresetsPage::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty()) return -1;
    // Rows in list order: the first selected one.
    int first = -1;
    for (QTreeWidgetItem* item : selected) {
        const int row = list_->indexOfTopLevelItem(item);
        if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first;
}

void PresetsPage::SelectRow(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return;
    list_->setCurrentItem(item);
    item->setSelected(true);
    list_->scrollToItem(item);
    list_->setFocus();
}

void PresetsPage::Load() {
    const int row = SelectedRow();
    if (folder_.empty() || row < 0) return;
    bridge_.ReadPreset(ResolvePresetPath(folder_, names_[static_cast<size_t>(row)]));
}

void PresetsPage::Save() {
    if (folder_.empty()) return;
    const int row = SelectedRow();
    const std::u16string start = row >= 0 ? names_[static_cast<size_t>(row)] : std::u16string();
    SavePresetDialog dialog(start, PresetNameLimit(folder_), this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::u16string name = dialog.Name();
    const std::u16string path = ResolvePresetPath(folder_, name);
    bridge_.WritePreset(path, dialog.Groups());
    if (::access(PathToNative(path).c_str(), F_OK) != 0) return;
    // The row as the listing names the file (up to its first "."), so the list stays what a
    // fresh look at the folder would give and never holds the same name twice.
    const std::u16string shown = name.substr(0, name.find(u'.'));
    int at = FindPresetRow(names_, shown);
    if (at < 0) {
        AppendRow(shown);
        at = static_cast<int>(names_.size()) - 1;
    }
    SelectRow(at);
}

void PresetsPage::Delete() {
    const int row = SelectedRow();
    if (folder_.empty() || row < 0) return;
    if (!DeletePreset(folder_, names_[static_cast<size_t>(row)])) return;
    names_.erase(names_.begin() + row);
    delete list_->takeTopLevelItem(row);
}

bool PresetsPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Load();
            return true;
        case Qt::Key_Delete:
            Delete();
            return true;
        default:
            break;
        }
    }
    return EffectPage::eventFilter(watched, event);
}

}  // namespace tl
