/*
 * Lets the user choose which file types open with the player. The constructor asks the
 * associations about each offered type and ticks its row to match; after that, ticks change only
 * in the list widget. Apply compares each tick with the association as it stands at that moment
 * and acts only on the differences. Rows and types are paired by index alone, so the list must
 * keep the order and length of types_.
 */
#include "dialogs/AssociationsPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"
#include "platform/Text.h"

namespace tl {

AssociationsPage::AssociationsPage(std::vector<OfferedType> types, Associations associations, QWidget* parent)
    : OptionsPage(parent), types_(std::move(types)), associations_(std::move(associations)) {
    setObjectName(QStringLiteral("associationsPage"));
    list_ = new QTreeWidget(this);
    list_->setObjectName(QStringLiteral("types"));
    list_->setColumnCount(1);
    list_->setHeaderHidden(true);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setStretchLastSection(true);
    // Reads the member, not the parameter, which has been moved from by now. Row i is types_[i],
    // and Apply counts on that.
    for (const OfferedType& t : types_) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdU16String(DisplayText(t.extension)));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, associations_.IsAssociated(t.extension, t.className) ? Qt::Checked : Qt::Unchecked);
    }

    auto* checkAll = new QPushButton(tr("Check All"), this);
    checkAll->setObjectName(QStringLiteral("checkAll"));
    auto* clearAll = new QPushButton(tr("Clear All"), this);
    clearAll->setObjectName(QStringLiteral("clearAll"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then press
    // one of these instead of the sheet's own default button.
    for (QPushButton* b : {checkAll, clearAll}) b->setAutoDefault(false);
    connect(checkAll, &QPushButton::clicked, this, [this] { CheckAll(true); });
    connect(clearAll, &QPushButton::clicked, this, [this] { CheckAll(false); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAll);
    buttons->addWidget(clearAll);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);
    AddPageHeading(layout, Title(), this);
}

// Changes only the check marks, so cancelling the sheet after it leaves the associations alone.
void AssociationsPage::CheckAll(bool on) {
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
        list_->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void AssociationsPage::Apply(MainSettings&) {
    for (size_t i = 0; i < types_.size(); ++i) {
        const OfferedType& t = types_[i];
        const bool ticked = list_->topLevelItem(int(i))->checkState(0) == Qt::Checked;
        // Asked again here, not remembered from the constructor: a type whose association changed
        // while the page was open is still compared with its present state, and a row that already
        // agrees causes no write.
        const bool associated = associations_.IsAssociated(t.extension, t.className);
        // A step that fails leaves the type as it was; the row shows the truth when the sheet
        // opens next.
        if (ticked && !associated) associations_.Associate(t.extension, t.className, t.description, kFileTypeIcon);
        else if (!ticked && associated) associations_.Unassociate(t.extension, t.className);
    }
}

}  // namespace tl
