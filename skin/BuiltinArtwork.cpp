/*
 * Serves the compiled-in pictures by enum value. BuiltinArtAt compares the wanted size with the
 * native size in kArt, has LoadBuiltinArt fetch the native or the doubled picture, and stretches
 * the result if it still differs.
 */
#include "skin/BuiltinArtwork.h"

#include <QString>

namespace tl {

namespace {

struct ArtInfo {
    const char* name;
    int w, h;
};

// Indexed by the enum's value, so the rows must stay in the order of BuiltinArt.
constexpr ArtInfo kArt[kBuiltinArtCount] = {
    {"digits", 88, 15},         {"buttons-normal", 175, 20}, {"buttons-push", 175, 20},
    {"status", 36, 9},          {"play-options", 30, 7},     {"volume-slider", 51, 20},
    {"volume-knob", 10, 20},    {"mark", 3, 5},              {"bubble", 200, 40},
    {"background", 240, 268},   {"slider-thumb", 11, 11},
};

const ArtInfo& Info(BuiltinArt art) { return kArt[static_cast<int>(art)]; }

QImage LoadResource(const QString& name) {
    QImage image(QStringLiteral(":/artwork/") + name + QStringLiteral(".png"));
    // Qt reads "@2x" in a name as a device pixel ratio, which would halve what painters draw.
    image.setDevicePixelRatio(1);
    return image;
}

}  // namespace

const char* BuiltinArtName(BuiltinArt art) { return Info(art).name; }

QSize BuiltinArtSize(BuiltinArt art) { return {Info(art).w, Info(art).h}; }

QImage LoadBuiltinArt(BuiltinArt art, bool twice) {
    const QString name = QString::fromLatin1(Info(art).name);
    if (twice) {
        QImage big = LoadResource(name + QStringLiteral("@2x"));
        if (!big.isNull()) return big;
    }
    return LoadResource(name);
}

QImage BuiltinArtAt(BuiltinArt art, QSize target) {
    const QSize native = BuiltinArtSize(art);
    if (target.isEmpty()) return LoadBuiltinArt(art, false);
    // Both directions must reach double: for the 88 x 15 digits a 176 x 30 target takes the @2x
    // picture, while 176 x 29 stretches the native one.
    const bool twice = target.width() >= 2 * native.width() && target.height() >= 2 * native.height();
    QImage image = LoadBuiltinArt(art, twice);
    if (image.isNull() || image.size() == target) return image;
    // Magenta must stay pure to be keyed out later, so pictures that carry it are not blended.
    const bool keyed = art != BuiltinArt::Background && art != BuiltinArt::SliderThumb;
    return image.scaled(target, Qt::IgnoreAspectRatio,
                        keyed ? Qt::FastTransformation : Qt::SmoothTransformation);
}

// The size only chooses between the two pictures; nothing is scaled, so a request for 64 returns
// the 256 picture.
QImage BuiltinIcon(int size) {
    return LoadResource(size <= 48 ? QStringLiteral("tunelume-48") : QStringLiteral("tunelume-256"));
}

}  // namespace tl
