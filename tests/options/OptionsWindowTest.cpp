#include "OptionsWindowTest.h"

#include <QCheckBox>
#include <QImage>
#include <QTest>
#include <memory>

#include "OptionsRig.h"
#include "shell/window/MainWindow.h"
#include "shell/window/WindowCommands.h"
#include "skin/PlayerDisplay.h"
#include "tests/menus/MenuTestSupport.h"

namespace tl::test {

namespace {

constexpr QRgb kSkinPeak = qRgb(250, 0, 250);

struct WindowRig : OptionsRig {
    WindowRig() {
        // A skin whose meter colour the built-in one never has.
        skinPath = QString::fromStdString(home.File("skins/violet.gps",
                                                    "[Tunelume Skin PocketPC]\n"
                                                    "PeekColorL=250,0,250\n"
                                                    "PeekColorR=250,0,250\n"));
        window = std::make_unique<MainWindow>(*bridge);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    ~WindowRig() { window.reset(); }

    PlayerDisplay* Display() const { return static_cast<PlayerDisplay*>(window->Display()); }
    // The colour in the middle of the left bar's first tenth (filled from a level of 10 up).
    QRgb MeterPixel() {
        PlayerDisplay* d = Display();
        const QRect bar = d->Layout().peakLeft;
        const QImage shot = d->grab().toImage();
        const qreal ratio = shot.width() / qreal(d->width());
        return shot.pixel(int((bar.left() + bar.width() / 20) * ratio), int(bar.center().y() * ratio));
    }
    // Runs "Options..." and lets `act` change the sheet before OK (or Cancel when ok is false).
    void RunOptions(std::function<void(OptionsSheet*)> act, bool ok = true) {
        bool seen = false;
        WhenModal<OptionsSheet>([&seen, act, ok](OptionsSheet* sheet) {
            seen = true;
            act(sheet);
            if (ok) sheet->accept();
            else sheet->reject();
        });
        window->RunCommand(kCmdOptions);
        QVERIFY(seen);
    }
    void Levels(int level) {
        Q_EMIT bridge->levels(level, level);
        QCoreApplication::processEvents();
    }

    QString skinPath;
    std::unique_ptr<MainWindow> window;
};

QCheckBox* Box(OptionsSheet* sheet, const char* name) { return sheet->findChild<QCheckBox*>(QString::fromLatin1(name)); }

}  // namespace

void OptionsWindowTest::okReappliesTheSkinAndThePeakMeter() {
    WindowRig rig;
    QVERIFY(rig.bridge->DrawPeek());
    rig.Levels(100);
    const QRgb builtin = rig.MeterPixel();
    QVERIFY(builtin != kSkinPeak);

    // A new skin file: the meter takes its colour.
    const QString skin = rig.skinPath;
    rig.RunOptions([skin](OptionsSheet* sheet) {
        auto* edit = sheet->findChild<QLineEdit*>(QStringLiteral("skinFile"));
        edit->setText(skin);
    });
    rig.Levels(90);
    QCOMPARE(rig.MeterPixel(), kSkinPeak);

    // The meter switched off: levels no longer show, and the engine no longer measures them.
    rig.RunOptions([](OptionsSheet* sheet) { Box(sheet, "DrawPeek")->setChecked(false); });
    QVERIFY(!rig.bridge->DrawPeek());
    QVERIFY(rig.MeterPixel() != kSkinPeak);
    rig.Levels(80);
    QVERIFY(rig.MeterPixel() != kSkinPeak);

    // Back on: the old levels are not shown again, new ones are.
    rig.RunOptions([](OptionsSheet* sheet) { Box(sheet, "DrawPeek")->setChecked(true); });
    QVERIFY(rig.MeterPixel() != kSkinPeak);
    rig.Levels(70);
    QCOMPARE(rig.MeterPixel(), kSkinPeak);
}

void OptionsWindowTest::cancelLeavesTheWindowAsItWas() {
    WindowRig rig;
    rig.Levels(100);
    const QRgb before = rig.MeterPixel();
    const QString skin = rig.skinPath;
    rig.RunOptions([skin](OptionsSheet* sheet) {
        sheet->findChild<QLineEdit*>(QStringLiteral("skinFile"))->setText(skin);
        Box(sheet, "DrawPeek")->setChecked(false);
    }, false);
    QVERIFY(rig.bridge->DrawPeek());
    QVERIFY(rig.bridge->SkinFile().isEmpty());
    rig.Levels(100);
    QCOMPARE(rig.MeterPixel(), before);
}

}  // namespace tl::test
