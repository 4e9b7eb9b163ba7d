/*
 * Lists names in a one-column tree and passes the index of the selected one to the caller's
 * function. The button and a double click both end in ConfigureSelected, which reads the selection
 * afresh, while selection changes only switch the button on or off.
 */
#include "dialogs/PluginsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"

namespace tl {

PluginsPage::PluginsPage(const QStringList& names, Configure configure, QWidget* parent)
    : OptionsPage(parent), configure_(std::move(configure)) {
    setObjectName(QStringLiteral("pluginsPage"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("plugins"));
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setStretchLastSection(true);
    for (int i = 0; i < names.size(); ++i) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, names[i]);
        // The place in names travels with the item, so the callback's index does not depend on the
        // row's position in the tree.
        item->setData(0, Qt::UserRole, i);
    }

    configureButton_ = new QPushButton(tr("Configure..."), this);
    configureButton_->setObjectName(QStringLiteral("configure"));
    configureButton_->setAutoDefault(false);
    configureButton_->setEnabled(false);
    connect(configureButton_, &QPushButton::clicked, this, &PluginsPage::ConfigureSelected);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ConfigureSelected(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { configureButton_->setEnabled(!list_->selectedItems().isEmpty()); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(configureButton_);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    // Called last yet shown on top, because it inserts at the head of the layout.
    AddPageHeading(layout, Title(), this);
}

void PluginsPage::ConfigureSelected() {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    // An empty configure function is allowed; the button then does nothing.
    if (selected.isEmpty() || !configure_) return;
    configure_(selected.front()->data(0, Qt::UserRole).toInt(), this);
}

}  // namespace tl
