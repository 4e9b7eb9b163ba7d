/*
 * Lets the user pick or type an address and closes only once there is one to return. The
 * constructor fills the combo box from the history; accept decides whether the text was picked or
 * typed and sets the address before the base class closes the dialog.
 */
#include "dialogs/UrlDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tl {

UrlDialog::UrlDialog(const QStringList& history, std::function<QString(const QString&)> acceptTyped, QWidget* parent)
    : QDialog(parent), combo_(new QComboBox(this)), acceptTyped_(std::move(acceptTyped)) {
    setWindowTitle(tr("Open URL"));
    combo_->setEditable(true);
    // The history changes only through the accept function, never by the combo box itself.
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->addItems(history);
    combo_->setMinimumContentsLength(32);
    if (!history.isEmpty()) combo_->lineEdit()->selectAll();

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &UrlDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UrlDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Address:"), this);
    label->setBuddy(combo_);
    layout->addWidget(label);
    layout->addWidget(combo_);
    layout->addWidget(buttons);
}

void UrlDialog::accept() {
    const QString text = combo_->currentText();
    const int index = combo_->currentIndex();
    // The index can still name the last picked entry after its text was edited, so the text is
    // compared too; an edited entry counts as typed.
    if (index >= 0 && text == combo_->itemText(index)) {
        address_ = text;
    } else {
        // Without an accept function typed text is refused, just like an empty result.
        const QString url = acceptTyped_ ? acceptTyped_(text.trimmed()) : QString();
        if (url.isEmpty()) {
            combo_->setFocus();
            return;
        }
        address_ = url;
    }
    QDialog::accept();
}

}  // namespace tl
