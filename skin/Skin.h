#pragma once
// The skin: a background picture, strips of small pictures (digits, buttons, icons, the volume
// slider) and colours, read from a ".gps" text file whose pictures lie beside it. Whatever the
// skin lacks comes from the built-in artwork and default colours, so loading never fails.
// The skin carries no coordinates; where things go is DisplayLayout's business.
//
// User-interface thread only. Passed by reference to whatever paints it; never a global.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <optional>
#include <string>

#include "skin/ScreenMetrics.h"

class QPainter;

namespace tl {

enum class BuiltinArt : int;

enum class SkinImage : int {
    Number = 0,        // digits 0-9 and the colon, 8 x 15 cells
    Button = 1,        // old 16 x 16 button icons (skin version 1 and below)
    ButtonNormal = 2,  // 25 x 20, 7 cells
    ButtonPush = 3,    // 25 x 20, 7 cells
    Status = 4,        // 9 x 9, 4 cells
    PlayOption = 5,    // 10 x 7, 3 cells: repeat all, shuffle, repeat one
    VolumeSlider = 6,  // 51 x 20
    VolumeTrack = 7,   // 10 x 20, the knob
    Mark = 8,          // 3 x 3, the A-B mark
};
constexpr int kSkinImageCount = 9;

enum class SkinColor : int { Disp = 0, Info, Title, Seek, PeekL, PeekR };
constexpr int kSkinColorCount = 6;

enum class SkinColor2 : int { PlaylistBack = 0, PlaylistText, LyricsHighLight };
constexpr int kSkinColor2Count = 3;

// One picture of equal cells side by side (cell 0 at the left), already at the scaled cell size;
// pure magenta was made transparent.
class ImageStrip {
public:
    ImageStrip() = default;
    ImageStrip(QImage image, QSize cell);

    bool IsNull() const { return image_.isNull() || cell_.isEmpty(); }
    QSize CellSize() const { return cell_; }
    int CellCount() const;
    const QImage& Image() const { return image_; }
    // Draws cell `cell` with its top-left corner at `at`; a cell outside the strip draws nothing.
    void Draw(QPainter& painter, QPoint at, int cell) const;

private:
    QImage image_;
    QSize cell_;
};

// Stretches each of the columns x rows cells of `image` to newCellW x newCellH. A zero width
// (height) follows from the other keeping each cell's proportions, rounded to nearest. An image
// already of that size is left alone. False when nothing sensible can be made.
bool StretchBitmap(QImage& image, int newCellW, int newCellH, int columns, int rows);

// The skin without a file: no pictures, default colours and rectangles.
class BasicSkin {
public:
    explicit BasicSkin(ScreenMetrics screen);
    virtual ~BasicSkin() = default;

    // Does nothing here: every picture stays empty.
    virtual void Load(const std::u16string& path);
    // Drops every picture and strip and resets colours, flags and rectangles.
    virtual void FreeAll();

    // The lyrics bubble; the built-in one comes at S(200) x S(40).
    const QImage& Bubble() const { return bubble_; }
    // Stretched over the whole window when drawn; the built-in one comes at the window's size.
    const QImage& Background() const { return background_; }
    // 0: where the lyrics bubble goes on the screen; 1: its text box inside the bubble.
    QRect Rect(int index) const;
    // Strip 0-8; null outside the range or while it is empty.
    const ImageStrip* Strip(SkinImage index) const;
    const ImageStrip* Strip(int index) const;
    // Colour 0-5; black (0) outside the range.
    QRgb Color(SkinColor index) const { return Color(static_cast<int>(index)); }
    QRgb Color(int index) const;
    bool Disp() const { return disp_; }
    int Version() const { return version_; }
    const ScreenMetrics& Screen() const { return screen_; }

protected:
    virtual void ResetColors();
    void ResetRects();

    ScreenMetrics screen_;
    int version_ = 2;
    bool disp_ = false;
    QImage background_;
    QImage bubble_;
    std::array<ImageStrip, kSkinImageCount> strips_{};
    std::array<QRgb, kSkinColorCount> colors_{};
    std::array<QRect, 2> rects_{};
};

// The skin read from a ".gps" file (an empty path or a file that cannot be read gives the
// built-in artwork and default colours).
class SkinDefinition : public BasicSkin {
public:
    explicit SkinDefinition(ScreenMetrics screen);

    void Load(const std::u16string& path) override;
    void FreeAll() override;

    // Colour 0-2 of the playlist and lyrics table; black (0) outside the range.
    QRgb SecondColor(SkinColor2 index) const { return SecondColor(static_cast<int>(index)); }
    QRgb SecondColor(int index) const;
    bool PlaylistFlag() const { return playlist_; }

protected:
    void ResetColors() override;

private:
    // Cells of cw x ch (at 96 DPI) cut from the picture file, else from the built-in picture;
    // empty when neither gives one.
    ImageStrip MakeStrip(int cw, int ch, const std::u16string& file,
                         std::optional<BuiltinArt> builtin) const;

    std::array<QRgb, kSkinColor2Count> colors2_{};
    bool playlist_ = true;
};

}  // namespace tl
