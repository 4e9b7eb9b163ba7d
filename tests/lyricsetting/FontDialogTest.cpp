// The font dialog on its own: points and the record's height at two resolutions, the size list
// and typed sizes, the boxes into the record, "ClearType" as smooth glyphs, the system's faces,
// and OK against Cancel.
#include "FontDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include "dialogs/FontDialog.h"
#include "settings/LyricsFont.h"
#include "shell/window/LyricsPainter.h"
#include "tests/menus/MenuTestSupport.h"

namespace tl::test {

namespace {

LyricsFont WithHeight(int32_t height) {
    LyricsFont f;
    f.height = height;
    return f;
}

void TypeInto(QComboBox* box, const QString& text) {
    QLineEdit* edit = box->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A click on the box's indicator, where a finger would tick it.
void Tick(QCheckBox* box) {
    const int h = box->height() / 2;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(h, h));
}

// Pixels that are neither the paper nor the ink: what smoothing leaves at glyph edges.
int InBetweenPixels(const LyricsFont& record) {
    QImage image(240, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        DrawLyricText(&p, MakeLyricsFont(record, 28), 0, 2, 2, 238, QStringLiteral("AaBbSsWw@&"), Qt::black);
    }
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            if (c != 0xFFFFFF && c != 0) ++count;
        }
    return count;
}

}  // namespace

void FontDialogTest::sizeAndHeightAtTwoResolutions_data() {
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("height");
    QTest::newRow("96 dpi, 9 pt") << 96 << 9 << -12;
    QTest::newRow("96 dpi, 12 pt") << 96 << 12 << -16;
    QTest::newRow("96 dpi, 8 pt rounds up") << 96 << 8 << -11;
    QTest::newRow("96 dpi, 11 pt rounds up") << 96 << 11 << -15;
    QTest::newRow("96 dpi, 36 pt") << 96 << 36 << -48;
    QTest::newRow("120 dpi, 9 pt") << 120 << 9 << -15;
    QTest::newRow("120 dpi, 10 pt rounds up") << 120 << 10 << -17;
    QTest::newRow("120 dpi, 8 pt rounds down") << 120 << 8 << -13;
    QTest::newRow("120 dpi, 11 pt rounds down") << 120 << 11 << -18;
    QTest::newRow("120 dpi, 14 pt") << 120 << 14 << -23;
}

void FontDialogTest::sizeAndHeightAtTwoResolutions() {
    QFETCH(int, dpi);
    QFETCH(int, points);
    QFETCH(int, height);
    QCOMPARE(FontHeightFromPoints(points, dpi), height);
    QCOMPARE(FontPointsFromHeight(height, dpi), points);

    // The dialog shows the record's height as that size, and a typed size gives that height.
    FontDialog shown(WithHeight(height), dpi);
    QCOMPARE(shown.SizeBox()->currentText(), QString::number(points));
    QCOMPARE(shown.Record().height, height);
    FontDialog typed(WithHeight(-1), dpi);
    TypeInto(typed.SizeBox(), QString::number(points));
    QCOMPARE(typed.Record().height, height);

    // Heights no size gives: shown rounded to nearest, halves up; 0 is the 12-pixel default and a
    // positive height counts as its size.
    struct Shown { int dpi, height, points; };
    for (const Shown s : {Shown{96, -2, 2}, Shown{96, -10, 8}, Shown{120, -12, 7}, Shown{120, -25, 15},
                          Shown{96, 0, 9}, Shown{120, 0, 7}, Shown{96, 16, 12}})
        QCOMPARE(FontPointsFromHeight(s.height, s.dpi), s.points);
}

void FontDialogTest::sizesOfTheListAndTypedSizes() {
    FontDialog dialog(WithHeight(-12), 96);
    QComboBox* size = dialog.SizeBox();
    QStringList items;
    for (int i = 0; i < size->count(); ++i) items << size->itemText(i);
    QCOMPARE(items, QStringList({"8", "9", "10", "11", "12", "14", "16", "20", "24", "28", "36"}));
    QCOMPARE(size->currentText(), QStringLiteral("9"));

    // Picked from the list.
    size->setCurrentIndex(size->findText(QStringLiteral("20")));
    QCOMPARE(dialog.Record().height, -27);
    const int pickedPixels = dialog.Preview()->PreviewFont().pixelSize();
    QCOMPARE(pickedPixels, 27);

    // Typed below 1: ignored; letters: never get in; a large size is taken.
    TypeInto(size, QStringLiteral("0"));
    QCOMPARE(dialog.Record().height, -27);
    TypeInto(size, QStringLiteral("abc"));
    QCOMPARE(dialog.Record().height, -27);
    TypeInto(size, QStringLiteral("72"));
    QCOMPARE(dialog.Record().height, -96);
    QCOMPARE(dialog.Preview()->PreviewFont().pixelSize(), 96);

    // A size the list lacks is shown as typed when the dialog opens.
    FontDialog odd(WithHeight(-30), 96);
    QCOMPARE(odd.SizeBox()->currentText(), QStringLiteral("23"));
    QCOMPARE(odd.SizeBox()->currentIndex(), -1);
}

void FontDialogTest::boxesRoundTripIntoTheRecord() {
    LyricsFont start;
    start.height = -16;
    start.SetFaceName(u"Sans");
    FontDialog dialog(start);
    QVERIFY(!dialog.BoldBox()->isChecked());
    QVERIFY(!dialog.ItalicBox()->isChecked());
    QVERIFY(!dialog.UnderlineBox()->isChecked());
    QVERIFY(!dialog.ClearTypeBox()->isChecked());

    for (QCheckBox* box : {dialog.BoldBox(), dialog.ItalicBox(), dialog.UnderlineBox(), dialog.ClearTypeBox()})
        Tick(box);
    LyricsFont on = dialog.Record();
    QCOMPARE(on.weight, 700);
    QCOMPARE(int(on.italic), 1);
    QCOMPARE(int(on.underline), 1);
    QCOMPARE(int(on.quality), 5);
    // Nothing else moved, and the record survives its registry bytes.
    QCOMPARE(on.height, -16);
    QCOMPARE(on.FaceName(), std::u16string(u"Sans"));
    QCOMPARE(int(on.charSet), int(start.charSet));
    const auto bytes = on.ToBytes();
    QCOMPARE(int(bytes[16]) | int(bytes[17]) << 8, 700);
    QCOMPARE(int(bytes[20]), 1);
    QCOMPARE(int(bytes[21]), 1);
    QCOMPARE(int(bytes[26]), 5);
    QVERIFY(LyricsFont::FromBytes(bytes) == on);
    // The preview follows every box.
    const QFont shown = dialog.Preview()->PreviewFont();
    QCOMPARE(shown.weight(), QFont::Bold);
    QVERIFY(shown.italic());
    QVERIFY(shown.underline());
    QVERIFY((shown.styleStrategy() & QFont::PreferAntialias) != 0);

    // A record with all four opens with the boxes ticked; unticking gives the plain values.
    FontDialog again(on);
    QVERIFY(again.BoldBox()->isChecked());
    QVERIFY(again.ItalicBox()->isChecked());
    QVERIFY(again.UnderlineBox()->isChecked());
    QVERIFY(again.ClearTypeBox()->isChecked());
    for (QCheckBox* box : {again.BoldBox(), again.ItalicBox(), again.UnderlineBox(), again.ClearTypeBox()})
        Tick(box);
    QCOMPARE(again.Record().weight, 400);
    QCOMPARE(int(again.Record().italic), 0);
    QCOMPARE(int(again.Record().underline), 0);
    QCOMPARE(int(again.Record().quality), 0);
    QCOMPARE(again.Preview()->PreviewFont().weight(), QFont::Normal);
    QVERIFY((again.Preview()->PreviewFont().styleStrategy() & QFont::NoAntialias) != 0);
}

void FontDialogTest::clearTypeDrawsSmoothGlyphs() {
    LyricsFont plain;
    plain.SetFaceName(u"DejaVu Sans");
    LyricsFont smooth = plain;
    smooth.quality = 5;
    QCOMPARE(InBetweenPixels(plain), 0);
    QVERIFY(InBetweenPixels(smooth) > 20);
    // The other smooth qualities a registry may hold draw smooth too; draft and the others plain.
    for (uint8_t q : {4, 6}) {
        smooth.quality = q;
        QVERIFY(LyricsFontAntialiased(smooth));
    }
    for (uint8_t q : {1, 2, 3, 7}) {
        plain.quality = q;
        QVERIFY(!LyricsFontAntialiased(plain));
    }
}

void FontDialogTest::facesOfTheSystemAndUnknownFaces() {
    QStringList families;
    for (const QString& f : QFontDatabase::families())
        if (f.size() < 32) families << f;
    QVERIFY(!families.isEmpty());

    // The default record's face is no family of this system: it is shown as typed.
    FontDialog dialog{LyricsFont{}};
    QComboBox* face = dialog.FaceBox();
    QStringList listed;
    for (int i = 0; i < face->count(); ++i) listed << face->itemText(i);
    QCOMPARE(listed, families);
    QCOMPARE(face->currentText(), QStringLiteral("System"));
    QCOMPARE(dialog.Record().FaceName(), std::u16string(u"System"));

    const int row = families.size() - 1;
    face->setCurrentIndex(row);
    QCOMPARE(QString::fromStdU16String(dialog.Record().FaceName()), families[row]);
    QCOMPARE(dialog.Preview()->PreviewFont().family(), families[row]);

    // Typed: taken as it stands; an emptied box keeps the last face; no longer than the record holds.
    TypeInto(face, QStringLiteral("Nowhere Sans"));
    QCOMPARE(dialog.Record().FaceName(), std::u16string(u"Nowhere Sans"));
    TypeInto(face, QString());
    QCOMPARE(dialog.Record().FaceName(), std::u16string(u"Nowhere Sans"));
    TypeInto(face, QString(40, QLatin1Char('x')));
    QCOMPARE(dialog.Record().FaceName(), std::u16string(31, u'x'));

    // A listed face opens selected.
    LyricsFont listedFace;
    listedFace.SetFaceName(families[0].toStdU16String());
    FontDialog opened(listedFace);
    QCOMPARE(opened.FaceBox()->currentIndex(), 0);
}

void FontDialogTest::okReturnsTheEditAndCancelLeavesTheRecord() {
    LyricsFont record;
    WhenModal<FontDialog>([](FontDialog* d) {
        Tick(d->BoldBox());
        d->SizeBox()->setCurrentIndex(d->SizeBox()->findText(QStringLiteral("16")));
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("ok")), Qt::LeftButton);
    });
    QVERIFY(EditLyricsFont(record, 96, nullptr));
    QCOMPARE(record.weight, 700);
    QCOMPARE(record.height, -21);

    const LyricsFont before = record;
    WhenModal<FontDialog>([](FontDialog* d) {
        Tick(d->ItalicBox());
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    });
    QVERIFY(!EditLyricsFont(record, 96, nullptr));
    QVERIFY(record == before);

    WhenModal<FontDialog>([](FontDialog* d) {
        Tick(d->UnderlineBox());
        d->close();
    });
    QVERIFY(!EditLyricsFont(record, 96, nullptr));
    QVERIFY(record == before);
}

}  // namespace tl::test
