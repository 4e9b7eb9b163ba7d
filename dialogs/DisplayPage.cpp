/*
 * Shows the display settings in a drop-down list and three boxes, and copies them back in Apply.
 * The list keeps the seconds as item data beside the translated text, so loading and storing work
 * on numbers and do not depend on the language.
 */
#include "dialogs/DisplayPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"
#include "settings/HardwareButtons.h"
#include "settings/MainSettings.h"

namespace tl {

namespace {

QCheckBox* Box(const QString& text, const char* objectName, bool on, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::fromLatin1(objectName));
    box->setChecked(on);
    return box;
}

}  // namespace

DisplayPage::DisplayPage(const MainSettings& settings, QWidget* parent) : OptionsPage(parent) {
    setObjectName(QStringLiteral("displayPage"));

    autoOff_ = new QComboBox(this);
    autoOff_->setObjectName(QStringLiteral("autoOff"));
    // A choice of 30 would read "30 sec." and carry 30; the choice 0 reads "Select" and carries 0.
    for (int seconds : kDisplayAutoOffChoices)
        autoOff_->addItem(seconds == 0 ? tr("Select") : tr("%1 sec.").arg(seconds), seconds);
    // findData gives -1 for a value outside the choices, which leaves the list without a current
    // item.
    autoOff_->setCurrentIndex(autoOff_->findData(settings.dispAutoOff));

    autoOn_ = Box(tr("Auto turn on "), "autoOn", settings.dispAutoOn != 0, this);
    enableBattery_ = Box(tr("Enable at battery use"), "enableBattery", settings.dispEnableBattery != 0, this);
    backlight_ = Box(tr("Auto turn on backlight"), "backlight", settings.alwaysTurnOnBackLight != 0, this);

    auto* label = new QLabel(tr("Auto turn off : "), this);
    label->setBuddy(autoOff_);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(autoOff_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MakePageHeading(Title(), this));
    layout->addLayout(row);
    layout->addWidget(autoOn_);
    layout->addWidget(enableBattery_);
    layout->addWidget(backlight_);
    layout->addStretch(1);
}

QString DisplayPage::Title() const { return tr("Display"); }

void DisplayPage::Apply(MainSettings& settings) {
    // Without this check, the missing item's data would convert to 0 and overwrite the stored
    // value with "Select".
    if (autoOff_->currentIndex() >= 0) settings.dispAutoOff = autoOff_->currentData().toInt();
    settings.dispAutoOn = autoOn_->isChecked() ? 1 : 0;
    settings.dispEnableBattery = enableBattery_->isChecked() ? 1 : 0;
    settings.alwaysTurnOnBackLight = backlight_->isChecked() ? 1 : 0;
}

}  // namespace tl
