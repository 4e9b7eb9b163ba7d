/*
 * Edits a private copy of a lyrics font record and previews it with the font the painter itself
 * would make. The constructor first fills the controls from the record and only then connects
 * them. After that each valid change is written to the copy and passes through Refresh to the
 * preview. Sizes are converted at the record's resolution while the preview is scaled for the
 * screen's, so the two must not be mixed. EditLyricsFont copies the record back only when the
 * dialog is accepted.
 */
#include "dialogs/FontDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/window/LyricsPainter.h"
#include "skin/ScreenMetrics.h"

namespace tl {

namespace {

// Replaces a zero or negative resolution with 96, which also keeps the division in
// FontPointsFromHeight from dividing by zero.
int SaneDpi(int dpi) { return dpi > 0 ? dpi : FontDialog::kRecordDpi; }

// a * b / c rounded to nearest, halves away from zero, for a, b >= 0 and c > 0.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) { return (a * b + c / 2) / c; }

}  // namespace

int FontPointsFromHeight(int32_t height, int dpiY) {
    LyricsFont record;
    record.height = height;
    // LyricsFontPixels supplies the pixel size, so the dialog agrees with the painter on what a
    // height means. At 96 DPI, 16 pixels give 16 x 72 / 96 = 12 points.
    return static_cast<int>(MulDivRound(LyricsFontPixels(record), 72, SaneDpi(dpiY)));
}

int32_t FontHeightFromPoints(int points, int dpiY) {
    // The clamp keeps the product non-negative, as MulDivRound requires. At 96 DPI 11 points are
    // 14.67 pixels, stored as -15; converted back, 15 pixels are 11.25 points and show as 11
    // again.
    return static_cast<int32_t>(-MulDivRound(std::clamp(points, 0, FontDialog::kMaxPoints), SaneDpi(dpiY), 72));
}

QFont LyricsPreviewFont(const LyricsFont& record, int screenDpiY) {
    ScreenMetrics screen;
    screen.dpiY = SaneDpi(screenDpiY);
    return MakeLyricsFont(record, screen.Sy(LyricsFontPixels(record)));
}

// --- FontPreview

FontPreview::FontPreview(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    // Qt then skips erasing the background, so paintEvent has to cover the whole rectangle, which
    // its white fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void FontPreview::SetPreviewFont(const QFont& font) {
    font_ = font;
    // sizeHint is computed from the font, so the layout must be told to ask for it again.
    updateGeometry();
    update();
}

QSize FontPreview::sizeHint() const {
    const QFontMetrics metrics(font_);
    return {std::max(metrics.horizontalAdvance(text_) / 2, 80), 3 * metrics.height()};
}

void FontPreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    p.setFont(font_);
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

void FontPreview::mousePressEvent(QMouseEvent* event) {
    // Pressing another button clears the flag, so a left press counts only if no other press
    // follows it before the release.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void FontPreview::mouseReleaseEvent(QMouseEvent* event) {
    // Like a stylus lifted: only a press that ends inside the box counts.
    const bool inside = rect().contains(event->position().toPoint());
    const bool click = pressed_ && event->button() == Qt::LeftButton && inside;
    pressed_ = false;
    event->accept();
    // Emitted last, when the press state is already reset.
    if (click) Q_EMIT clicked();
}

// --- FontDialog

const std::array<int, 11>& FontDialog::Sizes() {
    static const std::array<int, 11> sizes = {8, 9, 10, 11, 12, 14, 16, 20, 24, 28, 36};
    return sizes;
}

FontDialog::FontDialog(const LyricsFont& record, int recordDpiY, int screenDpiY, QWidget* parent)
    : QDialog(parent), record_(record), recordDpi_(SaneDpi(recordDpiY)), screenDpi_(SaneDpi(screenDpiY)) {
    setWindowTitle(tr("Font Dialog"));
    setObjectName(QStringLiteral("fontDialog"));

    face_ = new QComboBox(this);
    face_->setObjectName(QStringLiteral("face"));
    face_->setEditable(true);
    face_->setInsertPolicy(QComboBox::NoInsert);
    // Typing is held to the same length as the filter below: at most kFaceChars - 1 UTF-16 units.
    face_->lineEdit()->setMaxLength(static_cast<int>(LyricsFont::kFaceChars) - 1);
    // A family whose name the record cannot hold would be a choice that changes nothing.
    for (const QString& family : QFontDatabase::families())
        if (family.size() < static_cast<qsizetype>(LyricsFont::kFaceChars)) face_->addItem(family);

    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("size"));
    size_->setEditable(true);
    size_->setInsertPolicy(QComboBox::NoInsert);
    // The validator lets 0 through, but SizeChanged ignores it, so the record keeps its previous
    // height.
    size_->lineEdit()->setValidator(new QIntValidator(0, kMaxPoints, size_));
    for (int s : Sizes()) size_->addItem(QString::number(s));

    bold_ = new QCheckBox(tr("Bold"), this);
    bold_->setObjectName(QStringLiteral("bold"));
    italic_ = new QCheckBox(tr("Italic"), this);
    italic_->setObjectName(QStringLiteral("italic"));
    underline_ = new QCheckBox(tr("Underline"), this);
    underline_->setObjectName(QStringLiteral("underline"));
    clearType_ = new QCheckBox(tr("ClearType"), this);
    clearType_->setObjectName(QStringLiteral("clearType"));

    preview_ = new FontPreview(QStringLiteral("AaBbCcXxYyZz"), this);
    preview_->setObjectName(QStringLiteral("preview"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Ok"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("&Cancel"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The controls show the record; filling them changes nothing in it.
    {
        const QSignalBlocker b1(face_), b2(size_);
        const QString face = QString::fromStdU16String(record_.FaceName());
        // MatchFixedString ignores case, so a record that spells a family in other capitals still
        // finds its row.
        const int faceRow = face_->findText(face, Qt::MatchFixedString);
        // Index -1 empties the edit field, so the typed text has to be set after it, not before.
        face_->setCurrentIndex(faceRow);
        if (faceRow < 0) face_->setEditText(face);
        // A record of 12 points selects that row in the list; one of 13 has no row and appears as
        // typed text.
        const QString points = QString::number(FontPointsFromHeight(record_.height, recordDpi_));
        const int sizeRow = size_->findText(points);
        size_->setCurrentIndex(sizeRow);
        if (sizeRow < 0) size_->setEditText(points);
    }
    // GDI counts semi-bold and heavier as bold.
    bold_->setChecked(record_.weight >= 600);
    italic_->setChecked(record_.italic != 0);
    underline_->setChecked(record_.underline != 0);
    // Asks the painter's own test instead of comparing quality with 5, so other quality values are
    // shown as they are drawn.
    clearType_->setChecked(LyricsFontAntialiased(record_));

    connect(face_, &QComboBox::currentTextChanged, this, &FontDialog::FaceChanged);
    connect(size_, &QComboBox::currentTextChanged, this, &FontDialog::SizeChanged);
    // Connected after the boxes are set, so opening the dialog does not normalise the record: a
    // weight of 600 shows as bold and remains 600 until the user toggles the box.
    connect(bold_, &QCheckBox::toggled, this, [this](bool on) {
        record_.weight = on ? 700 : 400;
        Refresh();
    });
    connect(italic_, &QCheckBox::toggled, this, [this](bool on) {
        record_.italic = on ? 1 : 0;
        Refresh();
    });
    connect(underline_, &QCheckBox::toggled, this, [this](bool on) {
        record_.underline = on ? 1 : 0;
        Refresh();
    });
    connect(clearType_, &QCheckBox::toggled, this, [this](bool on) {
        record_.quality = on ? 5 : 0;
        Refresh();
    });

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(tr("Font:"), this), 0, 0);
    form->addWidget(face_, 0, 1);
    form->addWidget(new QLabel(tr("Size:"), this), 1, 0);
    form->addWidget(size_, 1, 1);
    form->setColumnStretch(1, 1);
    auto* boxes = new QGridLayout;
    boxes->addWidget(bold_, 0, 0);
    boxes->addWidget(italic_, 0, 1);
    boxes->addWidget(underline_, 1, 0);
    boxes->addWidget(clearType_, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addWidget(preview_, 1);
    layout->addWidget(buttons);

    // The preview has no font from the record until this first call.
    Refresh();
}

void FontDialog::FaceChanged(const QString& text) {
    // An emptied box is a name being typed, not a choice.
    if (text.isEmpty()) return;
    // A name the record refuses leaves both the record and the preview as they were.
    if (record_.SetFaceName(text.toStdU16String())) Refresh();
}

void FontDialog::SizeChanged(const QString& text) {
    bool ok = false;
    const int points = text.trimmed().toInt(&ok);
    // Unfinished or out-of-range text is skipped without a message, and the last valid size stays
    // in force. Confirming with an empty size box therefore returns that size.
    if (!ok || points < 1 || points > kMaxPoints) return;
    // Uses the record's resolution, not the screen's; otherwise the stored height would depend on
    // the display it was edited on.
    record_.height = FontHeightFromPoints(points, recordDpi_);
    Refresh();
}

void FontDialog::Refresh() { preview_->SetPreviewFont(LyricsPreviewFont(record_, screenDpi_)); }

bool EditLyricsFont(LyricsFont& record, int screenDpiY, QWidget* owner) {
    FontDialog dialog(record, FontDialog::kRecordDpi, screenDpiY, owner);
    // Cancel returns before the assignment, so the caller's record is untouched.
    if (dialog.exec() != QDialog::Accepted) return false;
    record = dialog.Record();
    return true;
}

}  // namespace tl
