#pragma once
// The program's font dialog ("Font Dialog"): edits a copy of the lyrics font record. The face list
// holds the families of the system (a face it lacks is shown as typed), the size list the usual
// point sizes (any size of 1 or more may be typed), and the boxes set bold (weight 700 or 400),
// italic, underline and "ClearType" (quality 5 or 0, which the lyrics painter draws antialiased or
// not). Every change shows at once in the preview. OK hands the edited record back; Cancel and
// closing leave it alone.
//
// Points and the record's height meet through a vertical resolution: the record counts in pixels
// of the 96-DPI screen the layout is written for (the window scales them as it scales every other
// measure), so that is the resolution the dialog converts with unless told otherwise.
//
// User-interface thread only.
#include <QDialog>
#include <QFont>
#include <QString>
#include <array>
#include <cstdint>

#include "settings/LyricsFont.h"

class QCheckBox;
class QComboBox;

namespace tl {

// The point size the record's height shows as, |height| x 72 / dpiY rounded to nearest (a height
// of 0 is the painter's default of 12 pixels).
int FontPointsFromHeight(int32_t height, int dpiY);
// The record's height for a point size: -(points x dpiY / 72 rounded to nearest).
int32_t FontHeightFromPoints(int points, int dpiY);

// The font the lyrics panes draw with for this record on a screen of the given vertical DPI (the
// logical DPI times the interface scale), for previews.
QFont LyricsPreviewFont(const LyricsFont& record, int screenDpiY);

// A white box with its text in black, centred and word-wrapped, in a font of its own; a click
// (the button released inside it) emits clicked.
class FontPreview : public QWidget {
    Q_OBJECT
public:
    explicit FontPreview(const QString& text, QWidget* parent = nullptr);
    void SetPreviewFont(const QFont& font);
    const QFont& PreviewFont() const { return font_; }
    QString Text() const { return text_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString text_;
    QFont font_;
    bool pressed_ = false;
};

class FontDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRecordDpi = 96;
    static constexpr int kMaxPoints = 999;

    // recordDpiY: the resolution of the size arithmetic; screenDpiY: the one the preview draws at.
    explicit FontDialog(const LyricsFont& record, int recordDpiY = kRecordDpi, int screenDpiY = 96,
                        QWidget* parent = nullptr);

    // The record as edited so far.
    const LyricsFont& Record() const { return record_; }

    // The sizes the list offers, in its order.
    static const std::array<int, 11>& Sizes();

    QComboBox* FaceBox() const { return face_; }
    QComboBox* SizeBox() const { return size_; }
    QCheckBox* BoldBox() const { return bold_; }
    QCheckBox* ItalicBox() const { return italic_; }
    QCheckBox* UnderlineBox() const { return underline_; }
    QCheckBox* ClearTypeBox() const { return clearType_; }
    FontPreview* Preview() const { return preview_; }

private:
    void FaceChanged(const QString& text);
    void SizeChanged(const QString& text);
    void Refresh();

    LyricsFont record_;
    int recordDpi_;
    int screenDpi_;
    QComboBox* face_ = nullptr;
    QComboBox* size_ = nullptr;
    QCheckBox* bold_ = nullptr;
    QCheckBox* italic_ = nullptr;
    QCheckBox* underline_ = nullptr;
    QCheckBox* clearType_ = nullptr;
    FontPreview* preview_ = nullptr;
};

// Runs the dialog modally on a copy of record; true, with record replaced, when the user confirms.
bool EditLyricsFont(LyricsFont& record, int screenDpiY, QWidget* owner);

}  // namespace tl
