#include "dialogs/SkinPage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"
#include "platform/Text.h"
#include "settings/MainSettings.h"

namespace tl {

std::u16string FolderOfPath(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos) return {};
    if (slash == 0) return u"/";
    return path.substr(0, slash);
}

SkinPage::SkinPage(const MainSettings& settings, QWidget* parent, Chooser choose)
    : OptionsPage(parent),
      choose_(std::move(choose)),
      path_(settings.skinFile),
      startFolder_(settings.lastDir),
      includeSubFolders_(settings.searchSubFolders != 0) {
    setObjectName(QStringLiteral("skinPage"));
    file_ = new QLineEdit(this);
    file_->setObjectName(QStringLiteral("skinFile"));
    file_->setMaxLength(int(SettingsStore::kMaxTextChars));
    file_->setText(QString::fromStdU16String(DisplayText(path_)));
    shown_ = file_->text();
    browse_ = new QPushButton(tr("Browse..."), this);
    browse_->setObjectName(QStringLiteral("skinBrowse"));
    browse_->setAutoDefault(false);
    connect(browse_, &QPushButton::clicked, this, &SkinPage::Browse);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(tr("File : "), this));
    row->addWidget(file_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(browse_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->addStretch(1);
    AddPageHeading(layout, Title(), this);
}

void SkinPage::Browse() {
    if (!choose_) return;
    ChooserState state;
    state.checkBoxes = false;
    state.extensions = {u"gps"};
    // The folder of the last skin chosen, also in a later run; empty lets the chooser start where
    // it was last.
    state.initialFolder = startFolder_;
    state.includeSubFolders = includeSubFolders_;
    if (choose_(state, this) != kChooserOk || state.result.empty()) return;
    const std::u16string& chosen = state.result.front();
    if (chosen.size() > SettingsStore::kMaxTextChars) {
        // The setting holds 259 characters; a cut path would name another file.
        QMessageBox::warning(this, QStringLiteral("Tunelume"),
                             tr("The path of this skin file is too long to be kept:\n%1")
                                 .arg(QString::fromStdU16String(DisplayText(chosen))));
        return;
    }
    path_ = chosen;
    file_->setText(QString::fromStdU16String(DisplayText(path_)));
    shown_ = file_->text();
    lastDir_ = FolderOfPath(path_);
    startFolder_ = *lastDir_;
    includeSubFolders_ = state.includeSubFolders;
}

void SkinPage::Apply(MainSettings& settings) {
    // Untouched, the edit gives back the path as the player keeps it, even where the edit could
    // only show a stand-in for bytes that are not text.
    settings.skinFile = file_->text() == shown_ ? path_ : file_->text().toStdU16String();
    if (lastDir_) {
        settings.lastDir = *lastDir_;
        settings.searchSubFolders = includeSubFolders_ ? 1 : 0;
    }
}

}  // namespace tl
