// The effect pages against a real engine: what the user moves reaches the engine at once, and a
// page shows the engine's values when it comes up without changing them.
#include "EffectPagesTest.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "SheetTestSupport.h"
#include "settings/EffectState.h"
#include "skin/SmallSlider.h"

namespace tl::test {

namespace {

EffectParams Params(int enabled, int delay, int rate) {
    EffectParams p;
    p.enabled = enabled;
    p.delay = delay;
    p.rate = rate;
    return p;
}

// Compares the delay as well as the switch and rate, so a page that disturbs a field it does not
// show is caught too.
bool Same(const EffectParams& a, const EffectParams& b) {
    return a.enabled == b.enabled && a.delay == b.delay && a.rate == b.rate;
}

}  // namespace

// The search for small sliders goes through the whole sheet, so the ten bands must be the only
// ones on any page; the preamp is a plain QSlider.
void EffectPagesTest::sheetHasItsPagesWithTabsAtTheBottom() {
    SheetRig rig;
    EffectSheet& sheet = rig.Sheet();
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Effect"));
    QCOMPARE(sheet.Tabs()->tabPosition(), QTabWidget::South);
    const QStringList expected{"Equalizer", "Surround", "Reverb", "BassBoost", "Presets"};
    QCOMPARE(sheet.Tabs()->count(), int(expected.size()));
    for (int i = 0; i < expected.size(); ++i) QCOMPARE(sheet.Tabs()->tabText(i), expected[i]);
    QCOMPARE(sheet.findChildren<SmallSlider*>().size(), 10);
}

// ShowEffectSheet blocks until the sheet closes, so the check has to be queued first. It runs
// inside the modal loop, notes the title and rejects the sheet, which lets the call return. If no
// EffectSheet is found, seen stays empty and the last comparison fails.
void EffectPagesTest::showEffectSheetRunsModally() {
    SheetRig rig;
    QString seen;
    QTimer::singleShot(0, [&] {
        if (auto* sheet = qobject_cast<EffectSheet*>(QApplication::activeModalWidget())) {
            seen = sheet->windowTitle();
            sheet->reject();
        }
    });
    QTimer guard;  // never leave the test hanging in a modal loop
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
    guard.start(5000);
    ShowEffectSheet(*rig.bridge, nullptr);
    QCOMPARE(seen, QStringLiteral("Effect"));
}

void EffectPagesTest::preampAtTheTopGivesZero() {
    SheetRig rig;
    auto* preamp = rig.Find<QSlider>("preamp");
    QVERIFY(preamp);
    // The preamp shows 64 - value: neutral at 33, and its top (64) is the preamp value 0.
    QCOMPARE(preamp->value(), 33);
    preamp->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(rig.bridge->Effects().equalizer.preamp, 0);
    preamp->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(rig.bridge->Effects().equalizer.preamp, 64);
    // Up raises the slider from 0 to 1, which lowers the stored preamp from 64 to 63.
    QTest::keyClick(preamp, Qt::Key_Up);
    QCOMPARE(rig.bridge->Effects().equalizer.preamp, 63);
}

// Unlike the preamp slider, a band slider's position is the stored value itself: End gives 64, and
// Up takes one off the neutral 31. The other bands and the preamp must stay at 31, and moving a
// band must not switch the equalizer on.
void EffectPagesTest::bandSliderChangesItsBandOnly() {
    SheetRig rig;
    auto* band3 = rig.Find<SmallSlider>("band3");
    auto* band0 = rig.Find<SmallSlider>("band0");
    QVERIFY(band3 && band0);
    QCOMPARE(band3->Maximum(), 64);
    QCOMPARE(band3->Tick(), 31);
    QTest::keyClick(band3, Qt::Key_End);
    QTest::keyClick(band0, Qt::Key_Up);
    const EqualizerSettings eq = rig.bridge->Effects().equalizer;
    for (int i = 0; i < 10; ++i) QCOMPARE(eq.bands[i], i == 3 ? 64 : i == 0 ? 30 : 31);
    QCOMPARE(eq.preamp, 31);
    QCOMPARE(eq.enabled, 0);
}

void EffectPagesTest::flatGivesNeutralEverywhere() {
    SheetRig rig;
    EqualizerSettings bent;
    bent.enabled = 1;
    bent.preamp = 10;
    // Bands run 0, 6, 12 up to 54, so just about every one is off the neutral 31 and flat has real
    // work to do.
    for (int i = 0; i < 10; ++i) bent.bands[i] = 6 * i;
    rig.bridge->SetEqualizer(bent);
    auto* preamp = rig.Find<QSlider>("preamp");
    auto* flat = rig.Find<QPushButton>("flat");
    QVERIFY(preamp && flat);
    // The preamp of 10 shows as 64 - 10 = 54; band 9 shows its own 6 * 9 = 54 directly.
    QCOMPARE(preamp->value(), 54);
    QCOMPARE(rig.Find<SmallSlider>("band9")->Position(), 54);
    flat->click();
    const EqualizerSettings eq = rig.bridge->Effects().equalizer;
    // Flat resets the levels but leaves the equalizer switched on.
    QCOMPARE(eq.enabled, 1);
    QCOMPARE(eq.preamp, 31);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(eq.bands[i], 31);
        QCOMPARE(rig.Find<SmallSlider>(qPrintable(QStringLiteral("band%1").arg(i)))->Position(), 31);
    }
    QCOMPARE(preamp->value(), 33);
}

// The box changes only the enabled flag. The preamp of 20 and band value of 2 are set beforehand
// so that a click which rewrote the settings from defaults would show.
void EffectPagesTest::equalizerBoxKeepsTheBands() {
    SheetRig rig;
    EqualizerSettings bent;
    bent.preamp = 20;
    bent.bands[5] = 2;
    rig.bridge->SetEqualizer(bent);
    auto* box = rig.Find<QCheckBox>("equalizer");
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    box->click();
    EqualizerSettings eq = rig.bridge->Effects().equalizer;
    QCOMPARE(eq.enabled, 1);
    QCOMPARE(eq.preamp, 20);
    QCOMPARE(eq.bands[5], 2);
    box->click();
    QCOMPARE(rig.bridge->Effects().equalizer.enabled, 0);
}

void EffectPagesTest::pagesShowTheEngineWithoutWritingIt() {
    SheetRig rig;
    // Values off the sliders' scales, as a hand-edited preset may leave them.
    const EffectParams surround = Params(1, 0, 40), chorus = Params(0, 0, 150);
    const EffectParams reverb = Params(1, 110, 33), echo = Params(0, 175, 30);
    rig.bridge->SetEffect(kEffectSurround, surround);
    rig.bridge->SetEffect(kEffect3DChorus, chorus);
    rig.bridge->SetEffect(kEffectReverb, reverb);
    rig.bridge->SetEffect(kEffectEcho, echo);
    rig.bridge->SetBassBoost(12);
    EffectSheet& sheet = rig.Sheet();

    sheet.ShowPage(EffectSheet::kSurround);
    QVERIFY(rig.Find<QCheckBox>("surround")->isChecked());
    QCOMPARE(rig.Find<QSlider>("surroundRate")->value(), 40);
    QVERIFY(!rig.Find<QCheckBox>("chorus")->isChecked());
    // The slider stops at 100, so the engine's 150 shows as 100 while the engine must keep 150.
    QCOMPARE(rig.Find<QSlider>("chorusRate")->value(), 100);

    sheet.ShowPage(EffectSheet::kReverb);
    QVERIFY(rig.Find<QCheckBox>("reverb")->isChecked());
    QCOMPARE(rig.Find<QSlider>("reverbStep")->value(), 2);   // (110 - 50) / 25
    QVERIFY(!rig.Find<QCheckBox>("echo")->isChecked());
    // (175 - 50) / 25 = 5 exactly.
    QCOMPARE(rig.Find<QSlider>("echoStep")->value(), 5);

    sheet.ShowPage(EffectSheet::kBassBoost);
    QCOMPARE(rig.Find<QSlider>("bassBoost")->value(), 12);

    // A page that wrote back what its sliders show would be caught here: the chorus rate would
    // drop from 150 to 100, and the reverb's 110 and 33 would become step 2's 100 and 24.
    const EffectState after = rig.bridge->Effects();
    QVERIFY(Same(after.surround, Params(1, 0, 40)));
    QCOMPARE(after.chorus3d.rate, 150);
    QVERIFY(Same(after.reverb, reverb));
    QVERIFY(Same(after.echo, echo));
    QCOMPARE(after.bassBoost, 12);

    // Changed behind the page's back: the page shows it the next time it comes up.
    rig.bridge->SetBassBoost(4);
    // Going to another page and back is what makes the bass boost page come up again and read the
    // engine.
    sheet.ShowPage(EffectSheet::kPresets);
    sheet.ShowPage(EffectSheet::kBassBoost);
    QCOMPARE(rig.Find<QSlider>("bassBoost")->value(), 4);
}

// Each slider move must reach the engine at once and touch only its own effect. The chorus starts
// at 150, beyond its slider's range, so any unwanted write of the shown value would change it.
void EffectPagesTest::surroundRatesReachTheEngine() {
    SheetRig rig;
    rig.bridge->SetEffect(kEffectSurround, Params(1, 0, 20));
    rig.bridge->SetEffect(kEffect3DChorus, Params(0, 0, 150));
    EffectSheet& sheet = rig.Sheet();
    sheet.ShowPage(EffectSheet::kSurround);
    auto* rate = rig.Find<QSlider>("surroundRate");
    QTest::keyClick(rate, Qt::Key_Right);
    QVERIFY(Same(rig.bridge->Effects().surround, Params(1, 0, 21)));
    rate->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(Same(rig.bridge->Effects().surround, Params(1, 0, 100)));
    // The other effect on the page was not touched.
    QCOMPARE(rig.bridge->Effects().chorus3d.rate, 150);

    // Ticking the box sets the enabled flag alone: the rate stays 150 rather than becoming the 100
    // the slider shows. Only moving the slider replaces it.
    rig.Find<QCheckBox>("chorus")->click();
    QVERIFY(Same(rig.bridge->Effects().chorus3d, Params(1, 0, 150)));
    rig.Find<QSlider>("chorusRate")->triggerAction(QAbstractSlider::SliderToMinimum);
    QVERIFY(Same(rig.bridge->Effects().chorus3d, Params(1, 0, 0)));
    rig.Find<QCheckBox>("surround")->click();
    QVERIFY(Same(rig.bridge->Effects().surround, Params(0, 0, 100)));
}

// One slider sets two values together: step k gives delay 50 + 25k and rate 20 + 2k, so step 0 is
// 50 and 20 and step 6 is 200 and 32.
void EffectPagesTest::reverbStepsGiveDelayAndRate() {
    SheetRig rig;
    rig.bridge->SetEffect(kEffectReverb, Params(1, 100, 20));
    rig.bridge->SetEffect(kEffectEcho, Params(0, 110, 33));
    EffectSheet& sheet = rig.Sheet();
    sheet.ShowPage(EffectSheet::kReverb);
    auto* step = rig.Find<QSlider>("reverbStep");
    // The step comes from the delay alone: (100 - 50) / 25 = 2, although the rate of 20 belongs to
    // step 0.
    QCOMPARE(step->value(), 2);
    step->triggerAction(QAbstractSlider::SliderToMinimum);
    QVERIFY(Same(rig.bridge->Effects().reverb, Params(1, 50, 20)));
    for (int k = 1; k <= 6; ++k) {
        QTest::keyClick(step, Qt::Key_Right);
        QVERIFY(Same(rig.bridge->Effects().reverb, Params(1, 50 + 25 * k, 20 + 2 * k)));
    }
    QTest::keyClick(step, Qt::Key_Right);  // already the last step
    QVERIFY(Same(rig.bridge->Effects().reverb, Params(1, 200, 32)));
    QVERIFY(Same(rig.bridge->Effects().echo, Params(0, 110, 33)));

    // The echo's 110 and 33 match no step, and the box must leave them so. Moving the slider then
    // puts both values on the step scale.
    rig.Find<QCheckBox>("echo")->click();
    QVERIFY(Same(rig.bridge->Effects().echo, Params(1, 110, 33)));
    rig.Find<QSlider>("echoStep")->triggerAction(QAbstractSlider::SliderToMaximum);
    QVERIFY(Same(rig.bridge->Effects().echo, Params(1, 200, 32)));
    rig.Find<QCheckBox>("reverb")->click();
    QVERIFY(Same(rig.bridge->Effects().reverb, Params(0, 200, 32)));
}

// The level runs from 0 to 20 with no separate switch. One page step down from 20 gives 16, which
// fixes the page step at 4.
void EffectPagesTest::bassBoostReachesTheEngine() {
    SheetRig rig;
    EffectSheet& sheet = rig.Sheet();
    sheet.ShowPage(EffectSheet::kBassBoost);
    auto* level = rig.Find<QSlider>("bassBoost");
    QCOMPARE(level->maximum(), 20);
    QTest::keyClick(level, Qt::Key_Right);
    QCOMPARE(rig.bridge->Effects().bassBoost, 1);
    level->triggerAction(QAbstractSlider::SliderToMaximum);
    QCOMPARE(rig.bridge->Effects().bassBoost, 20);
    level->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(rig.bridge->Effects().bassBoost, 16);
}

}  // namespace tl::test
