#pragma once
// The program's own pictures, compiled in from resources/ under ":/artwork". Each comes at its
// native size (the size the layout was drawn for at 96 DPI) and as an "@2x" picture of twice that
// size, taken when the picture will be shown at least twice as large, so it stays sharp.
// Transparent parts of strips are pure magenta, as in a skin's bitmaps.
#include <QImage>
#include <QSize>

namespace tl {

enum class BuiltinArt : int {
    Digits,         // 88 x 15: 0-9 and the colon, 8 x 15 cells
    ButtonsNormal,  // 175 x 20: Open File, Play/Pause, Stop, Previous, Rew, FF, Next
    ButtonsPush,    // 175 x 20, the same pressed
    Status,         // 36 x 9: stopped, playing, paused, preparing
    PlayOptions,    // 30 x 7: repeat all, shuffle, repeat one
    VolumeSlider,   // 51 x 20, the track
    VolumeKnob,     // 10 x 20
    Mark,           // 3 x 5, the A-B mark (shown squeezed into a 3 x 3 cell)
    Bubble,         // 200 x 40, the lyrics bubble
    Background,     // 240 x 268, the whole window
    SliderThumb,    // 11 x 11, the thumb of the small vertical slider
};
constexpr int kBuiltinArtCount = 11;

// Resource name without the ".png" ("digits"); the @2x picture adds "@2x".
const char* BuiltinArtName(BuiltinArt art);
QSize BuiltinArtSize(BuiltinArt art);

// The picture as stored: the @2x one when `twice` (falling back to the native one when that is
// missing). Null only when the resource itself is missing.
QImage LoadBuiltinArt(BuiltinArt art, bool twice);

// The picture for showing at `target` (stretched there): the @2x one when the target is at least
// twice the native size in both directions. `target` empty: the native picture unchanged.
QImage BuiltinArtAt(BuiltinArt art, QSize target);

// The application icon (window, tray, the desktop entry): ":/artwork/tunelume-256.png" and
// ":/artwork/tunelume-48.png".
QImage BuiltinIcon(int size);

}  // namespace tl
