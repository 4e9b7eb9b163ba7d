/*
 * Builds the lyrics options page, which works on its own copies until Apply. The constructor loads
 * the controls from the settings and keeps the font record in font_; Browse and EditFont then
 * change only the page. Both go through replaceable functions, so the page can run without the
 * real dialogs. The two lists hold no values themselves: a row number is turned into a setting,
 * and back, through the arrays of CodePages and Alignments. The folder is kept in an exact and a
 * shown form, which ShowFolder sets together and Folder chooses between.
 */
#include "dialogs/LyricsSettingPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/FileChooser.h"
#include "dialogs/FontDialog.h"
#include "dialogs/PageHeading.h"
#include "platform/Text.h"
#include "settings/MainSettings.h"

namespace tl {

namespace {

// "UiScale" outside this range is taken as the default, as the window does.
int SaneScale(int s) { return (s >= 1 && s <= 4) ? s : 2; }

// The inverse of indexing the array: 932 in the code pages gives row 4. A value not found gives
// -1, which a combo box takes as no selection.
template <size_t N>
int RowOf(const std::array<int32_t, N>& values, int32_t value) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) return static_cast<int>(i);
    return -1;
}

// The chooser returns only a result code, so the path is fetched by a second call, made only after
// kChooserOk.
std::optional<std::u16string> ChooseWithTheChooser(const std::u16string& current, QWidget* owner) {
    if (ChooseFolder(current, owner) != kChooserOk) return std::nullopt;
    return ChosenFolder();
}

}  // namespace

// The order must match the items added to encode_, because Apply uses the row as an index here:
// row 4, "Japanese", stores 932. A new page needs an entry in both places and a larger array size.
const std::array<int32_t, 7>& LyricsSettingPage::CodePages() {
    static const std::array<int32_t, 7> pages = {0, 936, 950, 1256, 932, 949, 874};
    return pages;
}

// Bound by position to the items of align_, in the same way.
const std::array<int32_t, 3>& LyricsSettingPage::Alignments() {
    static const std::array<int32_t, 3> values = {0, 1, 2};
    return values;
}

LyricsSettingPage::LyricsSettingPage(const MainSettings& settings, QWidget* parent)
    : OptionsPage(parent), font_(settings.lyricsFont), uiScale_(SaneScale(settings.uiScale)),
      chooseFolder_(ChooseWithTheChooser) {
    setObjectName(QStringLiteral("lyricsSettingPage"));
    // The resolution is read when the editor opens, not when the page is made, so it is that of
    // the screen the page is on by then.
    editFont_ = [this](LyricsFont& record, QWidget* owner) { return EditLyricsFont(record, ScreenDpiY(), owner); };

    useFolder_ = new QCheckBox(tr("Put the lyrics into folder"), this);
    useFolder_->setObjectName(QStringLiteral("useFolder"));
    folder_ = new QLineEdit(this);
    folder_->setObjectName(QStringLiteral("folder"));
    // This limits typed text; Browse checks the length of a chosen folder itself.
    folder_->setMaxLength(static_cast<int>(SettingsStore::kMaxTextChars));
    browse_ = new QPushButton(tr("Browse..."), this);
    browse_->setObjectName(QStringLiteral("browse"));

    align_ = new QComboBox(this);
    align_->setObjectName(QStringLiteral("align"));
    align_->addItems({tr("Align Left"), tr("Align Center"), tr("Align Right")});
    encode_ = new QComboBox(this);
    encode_->setObjectName(QStringLiteral("encode"));
    encode_->addItems({tr("Default"), tr("Simplified Chinese"), tr("Traditional Chinese"), tr("Arabic"),
                       tr("Japanese"), tr("Korean"), tr("Thai")});

    preview_ = new FontPreview(tr("Click me to Set Lyrics Font"), this);
    preview_->setObjectName(QStringLiteral("fontPreview"));
    preview_->setCursor(Qt::PointingHandCursor);

    // What the settings hold; a value neither list offers leaves that list without a selection.
    useFolder_->setChecked(settings.useFolder != 0);
    ShowFolder(settings.lyricsFolder);
    align_->setCurrentIndex(RowOf(Alignments(), settings.lyricsAlign));
    encode_->setCurrentIndex(RowOf(CodePages(), settings.lyricsEncode));
    // The toggled signal is connected further down, so the tick set above has not reached these
    // two yet.
    folder_->setEnabled(useFolder_->isChecked());
    browse_->setEnabled(useFolder_->isChecked());
    RefreshPreview();

    connect(useFolder_, &QCheckBox::toggled, this, [this](bool on) {
        folder_->setEnabled(on);
        browse_->setEnabled(on);
    });
    connect(browse_, &QPushButton::clicked, this, &LyricsSettingPage::Browse);
    connect(preview_, &FontPreview::clicked, this, &LyricsSettingPage::EditFont);

    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse_);
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("Lyrics Alignment:"), this), 0, 0);
    lists->addWidget(align_, 0, 1);
    lists->addWidget(new QLabel(tr("Lyrics Encode:"), this), 1, 0);
    lists->addWidget(encode_, 1, 1);
    lists->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    AddPageHeading(layout, Title(), this);
    layout->addWidget(useFolder_);
    layout->addLayout(folderRow);
    layout->addLayout(lists);
    layout->addWidget(preview_, 1);
}

QString LyricsSettingPage::Title() const { return tr("Lyrics Setting"); }

void LyricsSettingPage::Apply(MainSettings& settings) {
    settings.useFolder = useFolder_->isChecked() ? 1 : 0;
    settings.lyricsFolder = Folder();
    const int encodeRow = encode_->currentIndex();
    // The row is tested first because -1, no selection, must not index the array.
    settings.lyricsEncode = encodeRow >= 0 ? CodePages()[static_cast<size_t>(encodeRow)] : 0;
    const int alignRow = align_->currentIndex();
    settings.lyricsAlign = alignRow >= 0 ? Alignments()[static_cast<size_t>(alignRow)] : 1;
    // The font is made again only if the record differs. The record has to be stored first, since
    // RecreateLyricsFont is given no argument.
    if (!(settings.lyricsFont == font_)) {
        settings.lyricsFont = font_;
        settings.RecreateLyricsFont();
    }
}

// Converting the shown text back would store replacement characters in place of a name that cannot
// be displayed. So the exact path is used while the text is unchanged, and again if the user types
// the same text back.
std::u16string LyricsSettingPage::Folder() const {
    const QString text = folder_->text();
    return text == shownFolder_ ? exactFolder_ : text.toStdU16String();
}

void LyricsSettingPage::Browse() {
    if (!chooseFolder_) return;
    std::optional<std::u16string> chosen = chooseFolder_(Folder(), this);
    // A cancelled choice and an empty path both leave the box as it was; the test also keeps
    // back() below from an empty string.
    if (!chosen || chosen->empty()) return;
    // Lyrics file names are put straight after the folder.
    if (chosen->back() != u'/') chosen->push_back(u'/');
    // Measured after the slash is added, so the slash counts towards the limit. A refused path
    // leaves the earlier folder in place.
    if (chosen->size() > SettingsStore::kMaxTextChars) {
        QMessageBox::warning(this, QStringLiteral("Tunelume"), tr("This folder's path is too long for the lyrics folder."));
        return;
    }
    ShowFolder(*chosen);
}

void LyricsSettingPage::EditFont() {
    if (!editFont_) return;
    // The editor works on a copy, so whatever it changed before a cancel does not reach font_.
    LyricsFont edited = font_;
    if (!editFont_(edited, this)) return;
    font_ = edited;
    RefreshPreview();
}

void LyricsSettingPage::showEvent(QShowEvent* event) {
    // The screen, and so its resolution, is known for certain only once the page shows.
    RefreshPreview();
    OptionsPage::showEvent(event);
}

void LyricsSettingPage::ShowFolder(const std::u16string& folder) {
    exactFolder_ = folder;
    shownFolder_ = QString::fromStdU16String(DisplayText(folder));
    folder_->setText(shownFolder_);
}

void LyricsSettingPage::RefreshPreview() { preview_->SetPreviewFont(LyricsPreviewFont(font_, ScreenDpiY())); }

// A logical resolution of 96 at scale 2 gives 192. The font editor and the preview both use this
// figure, so they agree on the size.
int LyricsSettingPage::ScreenDpiY() const { return logicalDpiY() * uiScale_; }

}  // namespace tl
