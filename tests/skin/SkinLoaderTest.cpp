// The skin loader against real files: skin texts and Windows bitmaps written by the test.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "skin/BuiltinArtwork.h"
#include "skin/PictureFile.h"
#include "skin/Skin.h"

namespace tl {
namespace {

// The dpi comes first here but last in ScreenMetrics, and one value serves both axes. Pixel size
// does not follow from it: Screen(192) is still 240 x 320, so a test that wants a doubled screen
// must pass 480 and 640 too.
ScreenMetrics Screen(int dpi = 96, int w = 240, int h = 320) { return ScreenMetrics{w, h, dpi, dpi}; }

// Cells of distinct colours, so a test can see that each cell stayed in its place.
QImage Cells(int cw, int ch, int count, QRgb base = qRgb(10, 20, 30)) {
    QImage img(cw * count, ch, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        // Each step adds 30 to red and 20 to green, modulo 256, and blue stays. With the default
        // base, cell 3 is (10 + 90, 20 + 60, 30) = (100, 80, 30).
        const QRgb c = qRgb((qRed(base) + 30 * i) % 256, (qGreen(base) + 20 * i) % 256, qBlue(base));
        for (int y = 0; y < ch; ++y)
            for (int x = 0; x < cw; ++x) img.setPixel(i * cw + x, y, c);
    }
    return img;
}

QImage Filled(int w, int h, QRgb c) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// Compares pixels, not pointers, and the cell size too, since one picture can be cut in different
// ways. A null on either side gives false, even when both are null, so callers must deal with
// absent strips first.
bool SameStrip(const ImageStrip* a, const ImageStrip* b) {
    return a && b && a->CellSize() == b->CellSize() && a->Image() == b->Image();
}

}  // namespace

// Qt Test runs the private slots as tests; the helpers sit in the plain private section so that
// they are not run. A typical test writes pictures into dir_, passes their names to Skin(), which
// writes a skin file and returns its path, loads that path into a SkinDefinition and checks
// strips, colours and flags against the skin's own values or, through ExpectBuiltin, against a
// freshly loaded built-in skin.
class SkinLoaderTest : public QObject {
    Q_OBJECT

private:
    // One folder for all the tests, so files stay from one slot to the next. A test should write
    // each picture it relies on itself, and a name meant to be missing must not be written by any
    // other test.
    QTemporaryDir dir_;

    QString Path(const QString& name) const { return dir_.filePath(name); }
    std::u16string Path16(const QString& name) const { return Path(name).toStdU16String(); }
    // QVERIFY returns from this helper only: a failed save marks the test as failed, but the
    // caller carries on.
    void WriteBmp(const QString& name, const QImage& img) { QVERIFY(img.save(Path(name), "BMP")); }
    void WriteFile(const QString& name, const QByteArray& bytes) {
        QFile f(Path(name));
        // Truncating matters because names are reused: "pic.gps" is rewritten in a loop, and a
        // shorter text must not keep the tail of a longer one.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // A skin file whose section holds `body`.
    std::u16string Skin(const QString& name, const QByteArray& body) {
        // The header goes first so that the body's lines fall inside the section. The body brings
        // its own line feeds.
        WriteFile(name, "[Tunelume Skin PocketPC]\n" + body);
        return Path16(name);
    }

    // Every picture and colour equals the built-in skin's at the same screen.
    void ExpectBuiltin(const SkinDefinition& s, ScreenMetrics screen = Screen()) {
        // An empty path gives the built-in skin. The reference is loaded at the caller's screen
        // because strips are scaled on loading; another DPI would give other pixels.
        SkinDefinition ref(screen);
        ref.Load(u"");
        for (int i = 0; i < kSkinImageCount; ++i) {
            // The built-in skin has no picture for some indexes, such as Button. There the tested
            // skin must have none either, and SameStrip cannot say so because it returns false for
            // two nulls.
            if (!ref.Strip(i)) {
                QVERIFY2(!s.Strip(i), qPrintable(QString("strip %1").arg(i)));
                continue;
            }
            QVERIFY2(SameStrip(s.Strip(i), ref.Strip(i)), qPrintable(QString("strip %1").arg(i)));
        }
        QVERIFY(s.Background() == ref.Background());
        QVERIFY(s.Bubble() == ref.Bubble());
        for (int i = 0; i < kSkinColorCount; ++i) QCOMPARE(s.Color(i), ref.Color(i));
        for (int i = 0; i < kSkinColor2Count; ++i) QCOMPARE(s.SecondColor(i), ref.SecondColor(i));
        QCOMPARE(s.Disp(), ref.Disp());
        QCOMPARE(s.PlaylistFlag(), ref.PlaylistFlag());
    }

private slots:
    // When this slot fails, Qt Test runs none of the others, which could not write their files
    // without the folder.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void builtinSkinAtNativeSize() {
        SkinDefinition s(Screen());
        s.Load(u"");
        struct Want { SkinImage i; QSize cell; int cells; };
        // Cell size at 96 DPI and number of cells. The two give the picture's width: Number is 11
        // cells of 8, so 88 pixels, and the buttons are 7 cells of 25, so 175. Skin pictures in
        // the later tests use these sizes when they are not meant to be stretched.
        const Want wants[] = {
            {SkinImage::Number, {8, 15}, 11},      {SkinImage::ButtonNormal, {25, 20}, 7},
            {SkinImage::ButtonPush, {25, 20}, 7},  {SkinImage::Status, {9, 9}, 4},
            {SkinImage::PlayOption, {10, 7}, 3},   {SkinImage::VolumeSlider, {51, 20}, 1},
            {SkinImage::VolumeTrack, {10, 20}, 1}, {SkinImage::Mark, {3, 3}, 1},
        };
        for (const Want& w : wants) {
            const ImageStrip* strip = s.Strip(w.i);
            QVERIFY2(strip, qPrintable(QString("strip %1").arg(int(w.i))));
            QCOMPARE(strip->CellSize(), w.cell);
            QCOMPARE(strip->CellCount(), w.cells);
            QCOMPARE(strip->Image().height(), w.cell.height());
        }
        QVERIFY(!s.Strip(SkinImage::Button));  // no built-in picture for the old icons
        // Strip also takes a plain index, and one outside the table must give null.
        QVERIFY(!s.Strip(-1));
        QVERIFY(!s.Strip(9));
        // The background is 52 rows shorter than the 320 of the screen. At 192 DPI both double:
        // 640 - 104 = 536.
        QCOMPARE(s.Background().size(), QSize(240, 268));
        QCOMPARE(s.Bubble().size(), QSize(200, 40));
        QCOMPARE(s.Version(), 2);
        QCOMPARE(s.Color(SkinColor::Disp), qRgb(169, 223, 4));
        QCOMPARE(s.Color(SkinColor::Info), qRgb(0, 0, 0));
        QCOMPARE(s.Color(SkinColor::Title), qRgb(0, 0, 0));
        QCOMPARE(s.Color(SkinColor::Seek), qRgb(139, 174, 14));
        QCOMPARE(s.Color(SkinColor::PeekL), qRgb(139, 174, 14));
        QCOMPARE(s.Color(SkinColor::PeekR), qRgb(139, 174, 14));
        QCOMPARE(s.SecondColor(SkinColor2::PlaylistBack), qRgb(169, 223, 4));
        QCOMPARE(s.SecondColor(SkinColor2::PlaylistText), qRgb(0, 0, 0));
        QCOMPARE(s.SecondColor(SkinColor2::LyricsHighLight), qRgb(0, 0, 255));
        // Out of range gives 0, which is not the same as black: qRgb(0, 0, 0) has alpha 255 and is
        // 0xFF000000.
        QCOMPARE(s.Color(6), QRgb(0));
        QCOMPARE(s.SecondColor(3), QRgb(0));
        QVERIFY(!s.Disp());
        QVERIFY(s.PlaylistFlag());
        // This comes to x 8, y 254, 224 x 40: 8 pixels free on either side and 26 below. The next
        // rectangle is the 200 x 40 bubble less 10 on every side.
        QCOMPARE(s.Rect(0), QRect(8, 320 - 26 - 40, 240 - 16, 40));
        QCOMPARE(s.Rect(1), QRect(10, 10, 180, 20));
    }

    void builtinArtworkHasItsSizes() {
        for (int i = 0; i < kBuiltinArtCount; ++i) {
            const auto art = static_cast<BuiltinArt>(i);
            const QImage one = LoadBuiltinArt(art, false);
            const QImage two = LoadBuiltinArt(art, true);
            QVERIFY2(!one.isNull() && !two.isNull(), BuiltinArtName(art));
            QCOMPARE(one.size(), BuiltinArtSize(art));
            QCOMPARE(two.size(), BuiltinArtSize(art) * 2);
            // With a ratio of 2 Qt would treat the doubled picture as one of native size when
            // painting. The loader counts real pixels, so it must stay 1.
            QCOMPARE(two.devicePixelRatio(), 1.0);
        }
        QCOMPARE(BuiltinIcon(256).size(), QSize(256, 256));
        QCOMPARE(BuiltinIcon(48).size(), QSize(48, 48));
    }

    void builtinStripsAreSharpAtTwiceTheScale() {
        // At 192 DPI the @2x pictures are used as they are, not the native ones stretched.
        SkinDefinition s(Screen(192, 480, 640));
        s.Load(u"");
        QImage digits = LoadBuiltinArt(BuiltinArt::Digits, true);
        // The loader keys magenta out of its strips, so the expected picture needs the same step
        // before the two can be equal.
        MakeMagentaTransparent(digits);
        QCOMPARE(s.Strip(SkinImage::Number)->Image().size(), QSize(176, 30));
        QCOMPARE(s.Strip(SkinImage::Number)->CellSize(), QSize(16, 30));
        QVERIFY(s.Strip(SkinImage::Number)->Image() == digits);
        QCOMPARE(s.Background().size(), QSize(480, 536));
        // QImage's comparison takes pictures of different formats as unequal, so the artwork is
        // first brought to the format of the loaded background.
        QVERIFY(s.Background() == LoadBuiltinArt(BuiltinArt::Background, true).convertToFormat(s.Background().format()));
        QCOMPARE(s.Bubble().size(), QSize(400, 80));
        // The mark is drawn 3 x 5 and squeezed into its 3 x 3 cell.
        QCOMPARE(s.Strip(SkinImage::Mark)->Image().size(), QSize(6, 6));
        // At 144 DPI the native pictures are stretched to the exact size.
        SkinDefinition mid(Screen(144, 360, 480));
        mid.Load(u"");
        // 175 x 1.5 = 262.5 rounds to 263, and a cell of 25 x 1.5 = 37.5 rounds to 38. Each is
        // rounded by itself, so they do not multiply out: 7 x 38 = 266, three more than the strip.
        QCOMPARE(mid.Strip(SkinImage::ButtonNormal)->Image().size(), QSize(263, 30));
        QCOMPARE(mid.Strip(SkinImage::ButtonNormal)->CellSize(), QSize(38, 30));
    }

    void magentaIsTransparentInBuiltinStrips() {
        SkinDefinition s(Screen());
        s.Load(u"");
        const QImage& img = s.Strip(SkinImage::Number)->Image();
        // In RGB32 every pixel reads back with alpha 255, so it can be compared with qRgb
        // directly.
        const QImage raw = LoadBuiltinArt(BuiltinArt::Digits, false).convertToFormat(QImage::Format_RGB32);
        int keyed = 0;
        for (int y = 0; y < raw.height(); ++y) {
            for (int x = 0; x < raw.width(); ++x) {
                const bool magenta = raw.pixel(x, y) == qRgb(255, 0, 255);
                keyed += magenta;
                // Alpha must be exactly 0 or 255; a half-transparent edge would fail here.
                QCOMPARE(qAlpha(img.pixel(x, y)), magenta ? 0 : 255);
            }
        }
        // Without a magenta pixel in the artwork the loop above would pass and prove nothing about
        // the key.
        QVERIFY(keyed > 0);
    }

    void magentaIsTransparentInSkinPictures() {
        // Three cells of 10 x 7, the native PlayOption size, so 96 DPI loads it unscaled and 192
        // DPI exactly doubles it. Column 4 is the key colour.
        QImage pic = Filled(30, 7, qRgb(0, 0, 200));
        for (int y = 0; y < 7; ++y) pic.setPixel(4, y, qRgb(255, 0, 255));
        pic.setPixel(5, 0, qRgb(254, 0, 255));  // near magenta is a colour like any other
        WriteBmp("options.bmp", pic);
        for (int dpi : {96, 192}) {
            SkinDefinition s(Screen(dpi));
            s.Load(Skin("magenta.gps", "PlayOption=options.bmp\n"));
            const QImage& img = s.Strip(SkinImage::PlayOption)->Image();
            const int k = dpi / 96;
            QCOMPARE(img.size(), QSize(30 * k, 7 * k));
            // At 192 DPI column 4 covers columns 8 and 9, and this samples (8, 6). The next check
            // reads column 3, right beside the key: it must be the plain blue, so scaling may not
            // blend magenta into its neighbours.
            QCOMPARE(qAlpha(img.pixel(4 * k, 3 * k)), 0);
            QCOMPARE(img.pixel(3 * k, 3 * k), qRgb(0, 0, 200));
            QCOMPARE(img.pixel(5 * k, 0), qRgb(254, 0, 255));
        }
    }

    void versionOneUsesTheOldButtonStrip() {
        WriteBmp("button.bmp", Cells(16, 16, 7));
        WriteBmp("normal.bmp", Filled(175, 20, qRgb(1, 2, 3)));
        WriteBmp("slider.bmp", Filled(51, 20, qRgb(1, 2, 3)));
        SkinDefinition s(Screen());
        s.Load(Skin("v1.gps", "Version=1\nButton=button.bmp\nButtonNormal=normal.bmp\nVolumeSlider=slider.bmp\n"));
        QCOMPARE(s.Version(), 1);
        const ImageStrip* b = s.Strip(SkinImage::Button);
        QVERIFY(b);
        QCOMPARE(b->CellSize(), QSize(16, 16));
        QCOMPARE(b->CellCount(), 7);
        // The sample at x = 53 lies in cell 3, whose colour no other cell has, so a shifted or
        // reordered strip shows up.
        QCOMPARE(b->Image().pixel(3 * 16 + 5, 5), Cells(16, 16, 7).pixel(3 * 16 + 5, 5));
        // The skin names an existing picture for ButtonNormal and VolumeSlider, yet version 1 must
        // leave them null. There is no fall back to the built-in ones either, as ButtonPush and
        // VolumeTrack show.
        QVERIFY(!s.Strip(SkinImage::ButtonNormal));
        QVERIFY(!s.Strip(SkinImage::ButtonPush));
        QVERIFY(!s.Strip(SkinImage::VolumeSlider));
        QVERIFY(!s.Strip(SkinImage::VolumeTrack));
        QVERIFY(s.Strip(SkinImage::Number));  // the rest as in any version

        // Version 1 without a "Button" picture has no buttons at all.
        SkinDefinition none(Screen());
        none.Load(Skin("v1-bare.gps", "Version=1\n"));
        QVERIFY(!none.Strip(SkinImage::Button));
        QVERIFY(!none.Strip(SkinImage::ButtonNormal));

        // Version 2 ignores "Button".
        SkinDefinition two(Screen());
        two.Load(Skin("v2.gps", "Version=2\nButton=button.bmp\nButtonNormal=normal.bmp\n"));
        QVERIFY(!two.Strip(SkinImage::Button));
        QCOMPARE(two.Strip(SkinImage::ButtonNormal)->Image().pixel(0, 0), qRgb(1, 2, 3));
        // The skin does not name a slider, so this one is the built-in picture, which version 1
        // would have left out.
        QVERIFY(two.Strip(SkinImage::VolumeSlider));
    }

    void colors() {
        SkinDefinition s(Screen());
        s.Load(Skin("colors.gps",
                    "DispColor=300,0,0\n"
                    "InfoColor=1,2\n"          // one comma: default
                    "TitleColor=10,20,30\n"
                    "SeekColor=\n"
                    "PeekColorL=255,255\n"
                    "PeekColorR=1,1,1\n"
                    "PlaylistBackColor=4,5,6\n"
                    "PlaylistTextColor=garbage\n"
                    "LyricsHighLightColor=7,8,9\n"
                    "Disp=1\n"
                    "Playlist=0\n"));
        // Only the low 8 bits count: 300 - 256 = 44.
        QCOMPARE(s.Color(SkinColor::Disp), qRgb(44, 0, 0));
        QCOMPARE(s.Color(SkinColor::Info), qRgb(0, 0, 0));
        QCOMPARE(s.Color(SkinColor::Title), qRgb(10, 20, 30));
        QCOMPARE(s.Color(SkinColor::Seek), qRgb(139, 174, 14));
        QCOMPARE(s.Color(SkinColor::PeekL), qRgb(139, 174, 14));
        QCOMPARE(s.Color(SkinColor::PeekR), qRgb(1, 1, 1));
        QCOMPARE(s.SecondColor(SkinColor2::PlaylistBack), qRgb(4, 5, 6));
        QCOMPARE(s.SecondColor(SkinColor2::PlaylistText), qRgb(0, 0, 0));
        QCOMPARE(s.SecondColor(SkinColor2::LyricsHighLight), qRgb(7, 8, 9));
        // Both flags are the opposite of their defaults, false for Disp and true for Playlist, so
        // each must have come from the file.
        QVERIFY(s.Disp());
        QVERIFY(!s.PlaylistFlag());

        // "DispColor" with a single comma keeps the default display colour.
        SkinDefinition one(Screen());
        one.Load(Skin("one-comma.gps", "DispColor=10,20\n"));
        QCOMPARE(one.Color(SkinColor::Disp), qRgb(169, 223, 4));

        // Loading again starts from the defaults: nothing of the last skin remains.
        s.Load(Skin("empty.gps", "Playlist=\n"));
        ExpectBuiltin(s);
    }

    void screenSpecificBackgroundWins() {
        WriteBmp("bg-screen.bmp", Filled(240, 268, qRgb(200, 0, 0)));
        WriteBmp("bg-any.bmp", Filled(240, 268, qRgb(0, 200, 0)));
        WriteBmp("bg-wide.bmp", Filled(320, 188, qRgb(0, 0, 200)));
        // Drops the alpha byte, so a pixel can be compared with a plain 0xRRGGBB number; 0xC8 is
        // 200.
        auto corner = [](const SkinDefinition& s) { return s.Background().pixel(0, 0) & 0xFFFFFF; };

        SkinDefinition s(Screen());
        // The general key stands first here and last in bg3.gps below: the choice goes by the
        // key's name, not by its place in the file.
        s.Load(Skin("bg1.gps", "Background=bg-any.bmp\nBackground240x320=bg-screen.bmp\n"));
        QCOMPARE(corner(s), QRgb(0xC80000));
        // Another screen size takes the general one, or its own.
        SkinDefinition wide(Screen(96, 320, 240));
        // This screen is 320 x 240, so the 240x320 key does not match and the general picture is
        // taken.
        wide.Load(Skin("bg1.gps", "Background=bg-any.bmp\nBackground240x320=bg-screen.bmp\n"));
        QCOMPARE(corner(wide), QRgb(0x00C800));
        wide.Load(Skin("bg2.gps", "Background=bg-any.bmp\nBackground320x240=bg-wide.bmp\n"));
        QCOMPARE(corner(wide), QRgb(0x0000C8));
        QCOMPARE(wide.Background().size(), QSize(320, 188));
        // A screen-specific name whose file is missing falls to "Background".
        s.Load(Skin("bg3.gps", "Background240x320=missing.bmp\nBackground=bg-any.bmp\n"));
        QCOMPARE(corner(s), QRgb(0x00C800));
        // At scale 2 the screen is 480 x 640.
        SkinDefinition big(Screen(192, 480, 640));
        // The key is made from the screen's real pixels, not from its size at 96 DPI.
        big.Load(Skin("bg4.gps", "Background480x640=bg-screen.bmp\nBackground=bg-any.bmp\n"));
        QCOMPARE(corner(big), QRgb(0xC80000));
    }

    void keysAreComparedExactly() {
        WriteBmp("digits.bmp", Filled(88, 15, qRgb(0, 0, 250)));
        SkinDefinition spaced(Screen());
        // The space before the equals sign belongs to the key, so "Number " is found by nobody
        // asking for "Number" and the built-in digits stay, although digits.bmp exists.
        spaced.Load(Skin("spaced.gps", "Number = digits.bmp\n"));
        ExpectBuiltin(spaced);

        SkinDefinition exact(Screen());
        exact.Load(Skin("exact.gps", "Number=digits.bmp\n"));
        QCOMPARE(exact.Strip(SkinImage::Number)->Image().pixel(40, 7), qRgb(0, 0, 250));
        QCOMPARE(exact.Strip(SkinImage::Number)->CellCount(), 11);
    }

    void firstOccurrenceOfAKeyWins() {
        WriteBmp("first.bmp", Filled(36, 9, qRgb(250, 0, 0)));
        WriteBmp("second.bmp", Filled(36, 9, qRgb(0, 250, 0)));
        SkinDefinition s(Screen());
        s.Load(Skin("dup.gps", "Status=first.bmp\nStatus=second.bmp\nTitleColor=1,2,3\nTitleColor=4,5,6\n"));
        QCOMPARE(s.Strip(SkinImage::Status)->Image().pixel(1, 1), qRgb(250, 0, 0));
        QCOMPARE(s.Color(SkinColor::Title), qRgb(1, 2, 3));
    }

    void doubleDpiStretchesStrips() {
        WriteBmp("buttons.bmp", Cells(25, 20, 7));
        // The screen keeps its 240 x 320 pixels and only the DPI doubles, so the strips must take
        // their scale from the DPI.
        SkinDefinition s(Screen(192));
        s.Load(Skin("hidpi.gps", "ButtonNormal=buttons.bmp\nButtonPush=buttons.bmp\n"));
        const ImageStrip* b = s.Strip(SkinImage::ButtonNormal);
        QVERIFY(b);
        QCOMPARE(b->Image().size(), QSize(350, 40));
        QCOMPARE(b->CellSize(), QSize(50, 40));
        QCOMPARE(b->CellCount(), 7);
        // The source at native size supplies the expected colours: cell i starts at column 25 * i
        // here and at 50 * i in the stretched strip.
        const QImage src = Cells(25, 20, 7);
        for (int i = 0; i < 7; ++i) {
            // Each cell's pixels, corners included, are its own colour: nothing bled across.
            for (QPoint p : {QPoint(0, 0), QPoint(49, 39), QPoint(25, 20)})
                QCOMPARE(b->Image().pixel(i * 50 + p.x(), p.y()), src.pixel(i * 25, 0));
        }
        // A picture of another height is forced to the cell height.
        WriteBmp("tall.bmp", Cells(9, 30, 4));
        s.Load(Skin("tall.gps", "Status=tall.bmp\n"));
        // Width and height are scaled apart: 4 cells of 9 x 30 become 4 of 18 x 18, so 72 x 18.
        QCOMPARE(s.Strip(SkinImage::Status)->Image().size(), QSize(72, 18));
        QCOMPARE(s.Strip(SkinImage::Status)->CellCount(), 4);
    }

    void brokenSkinsFallBackToTheBuiltinSkin() {
        // Missing file, a file naming missing pictures, a wrong section name, a truncated file.
        WriteBmp("good.bmp", Filled(88, 15, qRgb(0, 0, 250)));
        WriteFile("names-missing.gps",
                  "[Tunelume Skin PocketPC]\nNumber=nope.bmp\nButtonNormal=nope.bmp\nButtonPush=nope.bmp\n"
                  "Status=nope.bmp\nPlayOption=nope.bmp\nVolumeSlider=nope.bmp\nVolumeTrack=nope.bmp\n"
                  "Background=nope.bmp\n");
        // Only the last letter of the section name differs. good.bmp exists and the colour is
        // valid, so a comparison without case would show blue digits and fail.
        WriteFile("wrong-section.gps", "[Tunelume Skin PocketPc]\nNumber=good.bmp\nDispColor=1,2,3\n");
        WriteFile("truncated.gps", "[Tunelume Skin Pock");
        WriteFile("truncated-value.gps", "[Tunelume Skin PocketPC]\nNumber=goo");
        // The length must be given because the data starts with a NUL, at which a plain C string
        // would end. Nine bytes reach up to the semicolon, without its line feed.
        WriteFile("not-a-skin.gps", QByteArray("\x00\x01\x02\xFF[\n=\n;\n", 9));
        for (const char* name : {"missing.gps", "names-missing.gps", "wrong-section.gps", "truncated.gps",
                                 "truncated-value.gps", "not-a-skin.gps"}) {
            SkinDefinition s(Screen());
            s.Load(Path16(name));
            ExpectBuiltin(s);
            // The checks in ExpectBuiltin return only from that helper. Asking here stops the loop
            // at the first bad file and puts its name in the report.
            if (QTest::currentTestFailed()) QFAIL(name);
        }
    }

    void brokenPicturesFallBackToBuiltinOnes() {
        QByteArray bmp;
        {
            QBuffer buf(&bmp);
            buf.open(QIODevice::WriteOnly);
            QVERIFY(Filled(88, 15, qRgb(0, 0, 250)).save(&buf, "BMP"));
        }
        // A third of the file still holds the whole header, so the size looks right and only the
        // pixel rows run out.
        WriteFile("cut.bmp", bmp.left(bmp.size() / 3));
        WriteFile("text.bmp", "this is not a picture\n");
        WriteFile("empty.bmp", "");
        // A header that claims 100000 x 100000 pixels: refused before anything is allocated.
        QByteArray huge = bmp.left(54);
        // Writes a 32-bit number with the lowest byte first, the order of BMP headers. The 54
        // bytes kept are the 14-byte file header and the 40-byte info header.
        auto put32 = [&](int at, quint32 v) {
            for (int i = 0; i < 4; ++i) huge[at + i] = char((v >> (8 * i)) & 0xFF);
        };
        // Width is at offset 18 and height at 22. The claim is 10^10 pixels, 40 GB at four bytes
        // each, in a file of 54 + 64 = 118 bytes.
        put32(18, 100000);
        put32(22, 100000);
        huge.append(QByteArray(64, '\x7F'));
        WriteFile("huge.bmp", huge);
        WriteBmp("narrow.bmp", Filled(5, 15, qRgb(0, 0, 250)));  // less than one cell
        QVERIFY(LoadPictureFile(Path16("huge.bmp")).isNull());
        // Compressed: the claimed size cannot be checked against the file's length.
        put32(30, 1);  // run-length coded, 8 bits per pixel
        // Offset 28 is the low byte of the 16-bit depth field; run-length coding of this kind goes
        // with 8 bits per pixel.
        huge[28] = 8;
        WriteFile("huge-rle.bmp", huge);
        QVERIFY(LoadPictureFile(Path16("huge-rle.bmp")).isNull());
        // The bound itself, on real pictures either side of it.
        WriteBmp("wide-ok.bmp", Filled(kMaxPictureSide, 2, qRgb(1, 2, 3)));
        // One pixel over the limit must be refused while the limit itself is accepted. Two rows
        // keep both files small.
        WriteBmp("too-wide.bmp", Filled(kMaxPictureSide + 1, 2, qRgb(1, 2, 3)));
        QCOMPARE(LoadPictureFile(Path16("wide-ok.bmp")).size(), QSize(kMaxPictureSide, 2));
        QVERIFY(LoadPictureFile(Path16("too-wide.bmp")).isNull());
        for (const char* pic : {"cut.bmp", "text.bmp", "empty.bmp", "huge.bmp", "narrow.bmp"}) {
            SkinDefinition s(Screen());
            // A picture too narrow for one cell is still a fine background.
            const QByteArray bg = qstrcmp(pic, "narrow.bmp") ? QByteArray("\nBackground=") + pic : QByteArray();
            // The same broken picture is named for a strip and for the background, so both ways of
            // loading have to fall back. The narrow one is named for the strip only.
            s.Load(Skin("pic.gps", QByteArray("Number=") + pic + bg + "\n"));
            ExpectBuiltin(s);
            if (QTest::currentTestFailed()) QFAIL(pic);
        }
    }

    void pngPicturesAreReadToo() {
        QVERIFY(Filled(36, 9, qRgb(0, 120, 0)).save(Path("status.png"), "PNG"));
        SkinDefinition s(Screen());
        s.Load(Skin("png.gps", "Status=status.png\n"));
        QCOMPARE(s.Strip(SkinImage::Status)->Image().pixel(3, 3), qRgb(0, 120, 0));
    }

    void picturesLieBesideTheSkinFile() {
        QVERIFY(QDir(dir_.path()).mkpath("sub dir"));
        WriteBmp("sub dir/status.bmp", Filled(36, 9, qRgb(0, 0, 120)));
        // The same file name in the parent folder, but red. Blue in the check below proves that
        // names are resolved from the skin file's own folder.
        WriteBmp("status.bmp", Filled(36, 9, qRgb(120, 0, 0)));
        SkinDefinition s(Screen());
        s.Load(Skin("sub dir/beside.gps", "Status=status.bmp\n"));
        QCOMPARE(s.Strip(SkinImage::Status)->Image().pixel(3, 3), qRgb(0, 0, 120));
    }

    void stretchBitmap() {
        // Cells of 10 x 20: a zero width follows from the height, rounded to nearest.
        QImage img = Cells(10, 20, 3);
        // The arguments are cell width, cell height, columns and rows, and the picture is replaced
        // in place. Here 10 x 15 / 20 = 7.5 gives a cell of 8, and three cells make 24.
        QVERIFY(StretchBitmap(img, 0, 15, 3, 1));
        QCOMPARE(img.size(), QSize(24, 15));   // 7.5 rounds to 8
        img = Cells(10, 20, 3);
        // The other way round: a zero height follows from the width, 20 x 5 / 10 = 10.
        QVERIFY(StretchBitmap(img, 5, 0, 3, 1));
        QCOMPARE(img.size(), QSize(15, 10));
        // Two rows of cells, each stretched on its own.
        QImage grid(4, 4, QImage::Format_RGB32);
        const QRgb colors[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) grid.setPixel(x, y, colors[(y / 2) * 2 + x / 2]);
        // Cells of 2 x 2 become 3 x 5, so neither side is a whole multiple in both directions.
        // Every pixel must still be one of the four pure colours, or a cell has bled into its
        // neighbour.
        QVERIFY(StretchBitmap(grid, 3, 5, 2, 2));
        QCOMPARE(grid.size(), QSize(6, 10));
        for (int cell = 0; cell < 4; ++cell) {
            const int x0 = (cell % 2) * 3, y0 = (cell / 2) * 5;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 3; ++x) QCOMPARE(grid.pixel(x0 + x, y0 + y), colors[cell]);
        }
        // Already that size: left alone, the very same data.
        QImage same = Cells(10, 20, 3);
        // The key changes when a QImage gets new data or is modified, so an equal key shows that
        // no copy was made, which equal pixels alone would not.
        const qint64 key = same.cacheKey();
        QVERIFY(StretchBitmap(same, 10, 20, 3, 1));
        QCOMPARE(same.cacheKey(), key);
        // Nothing sensible to make.
        QImage bad = Cells(10, 20, 3);
        QVERIFY(!StretchBitmap(bad, 0, 0, 3, 1));
        QVERIFY(!StretchBitmap(bad, 5, 5, 0, 1));
        QVERIFY(!StretchBitmap(bad, 5, 5, 31, 1));    // cells narrower than a pixel
        // Three such cells would make a picture 300000 pixels wide.
        QVERIFY(!StretchBitmap(bad, 100000, 20, 3, 1));
        // After all the refused calls the picture still has its 30 x 20 pixels: a failure must not
        // leave it half changed.
        QCOMPARE(bad.size(), QSize(30, 20));
        QImage null;
        QVERIFY(!StretchBitmap(null, 5, 5, 1, 1));
    }
};

}  // namespace tl

// The guiless main makes a QCoreApplication, so the tests run without a display; QImage does not
// need more. The moc file is included below because the Q_OBJECT class is defined in this source
// file, not in a header.
QTEST_GUILESS_MAIN(tl::SkinLoaderTest)
#include "SkinLoaderTest.moc"
