/*
 * Asks for a preset name and which effect groups to keep, and holds the answers in its widgets.
 * The caller gives a starting name and a length limit, then reads Name() and Groups() once the
 * dialog is accepted. OK goes through accept(), which checks the same Name() the caller will read.
 */
#include "dialogs/SavePresetDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace tl {

namespace {

QCheckBox* Box(const QString& text, const char* objectName, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(true);
    return box;
}

}  // namespace

SavePresetDialog::SavePresetDialog(const std::u16string& name, size_t maxNameLength, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Save Presets"));
    setObjectName(QStringLiteral("savePreset"));
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    // The limit is capped at INT_MAX before the cast, as a larger size_t would not fit the int. It
    // is set before the text, so a starting name that is too long is cut as well.
    name_->setMaxLength(static_cast<int>(std::min<size_t>(maxNameLength, INT_MAX)));
    name_->setText(QString::fromStdU16String(name));

    equalizer_ = Box(tr("Equalizer"), "equalizer", this);
    surround_ = Box(tr("Surround"), "surround", this);
    chorus_ = Box(tr("3D Effect"), "chorus", this);
    reverb_ = Box(tr("Reverb"), "reverb", this);
    echo_ = Box(tr("Echo"), "echo", this);
    bassBoost_ = Box(tr("Bass Boost"), "bassBoost", this);

    auto* boxes = new QGridLayout;
    boxes->addWidget(equalizer_, 0, 0);
    boxes->addWidget(surround_, 0, 1);
    boxes->addWidget(chorus_, 1, 0);
    boxes->addWidget(reverb_, 1, 1);
    boxes->addWidget(echo_, 2, 0);
    boxes->addWidget(bassBoost_, 2, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // This goes to the class's own accept(), so the name is checked before the dialog can close.
    connect(buttons, &QDialogButtonBox::accepted, this, &SavePresetDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Name:"), this));
    layout->addWidget(name_);
    // The grid was made without a parent; adding it here hands it to the outer layout.
    layout->addLayout(boxes);
    layout->addStretch(1);
    layout->addWidget(buttons);
    name_->setFocus();
}

std::u16string SavePresetDialog::Name() const { return name_->text().toStdU16String(); }

PresetGroups SavePresetDialog::Groups() const {
    PresetGroups g;
    g.equalizer = equalizer_->isChecked();
    g.surround = surround_->isChecked();
    g.chorus3d = chorus_->isChecked();
    g.reverb = reverb_->isChecked();
    g.echo = echo_->isChecked();
    g.bassBoost = bassBoost_->isChecked();
    return g;
}

void SavePresetDialog::accept() {
    if (!IsValidPresetName(Name())) {
        name_->selectAll();
        name_->setFocus();
        // Leaving without QDialog::accept() is what keeps the dialog open.
        return;
    }
    QDialog::accept();
}

}  // namespace tl
