/*
 * Fills a skin with pictures, strips and colours from a skin file, falling back to built-in
 * artwork and default colours. Load resets the object, parses the file through SkinFile, then sets
 * each part in turn, using the values just reset as fallbacks, so the reset has to come first.
 * MakeStrip is the shared path for strips: load, key out magenta, stretch to the screen's scale,
 * and hand over with a cell size. The version number decides which button strips are made.
 */
#include <cstdio>

#include "skin/BuiltinArtwork.h"
#include "skin/PictureFile.h"
#include "skin/Skin.h"
#include "skin/SkinFile.h"

namespace tl {

namespace {

// qRgb sets full alpha, so colours from the file come out opaque; the reverse conversion drops
// alpha.
QRgb ToQRgb(SkinRgb c) { return qRgb(c.r, c.g, c.b); }
SkinRgb FromQRgb(QRgb c) {
    return {static_cast<uint8_t>(qRed(c)), static_cast<uint8_t>(qGreen(c)), static_cast<uint8_t>(qBlue(c))};
}

}  // namespace

// While the base constructor runs, a virtual call cannot reach this override. Without the call
// here the second colour table would stay zero until the first Load or FreeAll.
SkinDefinition::SkinDefinition(ScreenMetrics screen) : BasicSkin(screen) { ResetColors(); }

void SkinDefinition::ResetColors() {
    BasicSkin::ResetColors();
    colors2_ = {qRgb(169, 223, 4), qRgb(0, 0, 0), qRgb(0, 0, 255)};
    playlist_ = true;
}

void SkinDefinition::FreeAll() {
    BasicSkin::FreeAll();  // calls our ResetColors too
}

QRgb SkinDefinition::SecondColor(int index) const {
    if (index < 0 || index >= kSkinColor2Count) return 0;
    return colors2_[index];
}

ImageStrip SkinDefinition::MakeStrip(int cw, int ch, const std::u16string& file,
                                     std::optional<BuiltinArt> builtin) const {
    const ScreenMetrics& m = screen_;
    // Cells are square to the horizontal resolution, as the handheld's image lists were.
    const QSize cell(m.Sx(cw), m.Sx(ch));
    // Small cells can scale to nothing: a 3-pixel cell at 15 DPI gives (45 + 48) / 96 = 0. The
    // width test below would accept any picture for a zero-wide cell.
    if (cell.isEmpty()) return {};

    // A picture too narrow for a single cell would give an empty strip: the built-in one serves.
    auto usable = [&](const QImage& p) { return !p.isNull() && p.width() >= cell.width(); };
    QImage picture = LoadPictureFile(file);
    if (!picture.isNull()) {
        MakeMagentaTransparent(picture);
        // The height is forced to one cell's height.
        if (!StretchBitmap(picture, m.Sx(picture.width()), m.Sy(ch), 1, 1)) picture = QImage();
    }
    if (!usable(picture) && builtin) {
        const int pw = BuiltinArtSize(*builtin).width();
        const QSize target(m.Sx(pw), m.Sy(ch));
        // Both sides must reach double the 96-DPI size. A height of 15 scales to 30 at 192 DPI,
        // which qualifies, but to 23 at 144 DPI, which does not.
        const bool twice = target.width() >= 2 * pw && target.height() >= 2 * ch;
        picture = LoadBuiltinArt(*builtin, twice);
        MakeMagentaTransparent(picture);
        if (!StretchBitmap(picture, target.width(), target.height(), 1, 1)) picture = QImage();
    }
    // Tested again, since there may be no built-in picture or its stretch may have failed.
    if (!usable(picture)) return {};
    return ImageStrip(std::move(picture), cell);
}

void SkinDefinition::Load(const std::u16string& path) {
    // Flags and colours serve as their own fallbacks below; without this reset, values of the
    // previous skin would survive wherever the new file is silent.
    FreeAll();
    const SkinFile file = SkinFile::Read(path);
    const ScreenMetrics& m = screen_;

    version_ = SkinVersion(file);

    char screenKey[48];
    // The height includes the two bars, so a 240 x 268 window at 96 DPI looks for
    // "Background240x320". The longest result, with two 11-character numbers, is 33 bytes with its
    // NUL included well within the buffer.
    std::snprintf(screenKey, sizeof screenKey, "Background%dx%d", m.width, m.height);
    background_ = LoadPictureFile(file.PicturePath(screenKey));
    if (background_.isNull()) background_ = LoadPictureFile(file.PicturePath("Background"));
    if (background_.isNull()) {
        // Made at the window's height, without the bars: 268 for a 320-high screen at 96 DPI.
        background_ = BuiltinArtAt(BuiltinArt::Background, QSize(m.width, m.WindowHeight()));
    }

    auto strip = [this](SkinImage i) -> ImageStrip& { return strips_[static_cast<int>(i)]; };
    strip(SkinImage::Number) = MakeStrip(8, 15, file.PicturePath("Number"), BuiltinArt::Digits);
    strip(SkinImage::Status) = MakeStrip(9, 9, file.PicturePath("Status"), BuiltinArt::Status);
    strip(SkinImage::PlayOption) = MakeStrip(10, 7, file.PicturePath("PlayOption"), BuiltinArt::PlayOptions);
    // No key names this picture, so the empty path leads to the built-in mark.
    strip(SkinImage::Mark) = MakeStrip(3, 3, {}, BuiltinArt::Mark);

    disp_ = SkinFlag(file.Value("Disp"), disp_);
    // The order must match the SkinColor enumerators, because the loop index selects both the key
    // and the colour.
    static constexpr const char* kColorKeys[kSkinColorCount] = {
        "DispColor", "InfoColor", "TitleColor", "SeekColor", "PeekColorL", "PeekColorR"};
    for (int i = 0; i < kSkinColorCount; ++i) {
        colors_[i] = ToQRgb(SkinColorValue(file.Value(kColorKeys[i]), FromQRgb(colors_[i])));
    }
    playlist_ = SkinFlag(file.Value("Playlist"), playlist_);
    static constexpr const char* kColor2Keys[kSkinColor2Count] = {
        "PlaylistBackColor", "PlaylistTextColor", "LyricsHighLightColor"};
    for (int i = 0; i < kSkinColor2Count; ++i) {
        colors2_[i] = ToQRgb(SkinColorValue(file.Value(kColor2Keys[i]), FromQRgb(colors2_[i])));
    }

    // The set not chosen here stays empty from FreeAll. A missing version counts as 2 and takes
    // the first branch; text without a number counts as 0 and takes the second.
    if (version_ > 1) {
        strip(SkinImage::ButtonNormal) =
            MakeStrip(25, 20, file.PicturePath("ButtonNormal"), BuiltinArt::ButtonsNormal);
        strip(SkinImage::ButtonPush) = MakeStrip(25, 20, file.PicturePath("ButtonPush"), BuiltinArt::ButtonsPush);
        strip(SkinImage::VolumeSlider) =
            MakeStrip(51, 20, file.PicturePath("VolumeSlider"), BuiltinArt::VolumeSlider);
        strip(SkinImage::VolumeTrack) = MakeStrip(10, 20, file.PicturePath("VolumeTrack"), BuiltinArt::VolumeKnob);
    } else {
        // The old icons have no built-in picture: without the file the strip stays empty.
        strip(SkinImage::Button) = MakeStrip(16, 16, file.PicturePath("Button"), std::nullopt);
    }

    bubble_ = BuiltinArtAt(BuiltinArt::Bubble, QSize(m.Sx(200), m.Sy(40)));
}

}  // namespace tl
