// The "Lyrics Setting" page on its own (filled from settings, applied into settings), and once
// over a real player core and window: the font it applies reaches the lyrics panes.
#include "LyricsSettingPageTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/FontDialog.h"
#include "dialogs/LyricsSettingPage.h"
#include "settings/MainSettings.h"
#include "shell/window/LyricsPane.h"
#include "shell/window/MainWindow.h"
#include "shell/window/PlayerBridge.h"
#include "tests/menus/MenuTestSupport.h"
#include "tests/support/WindowRig.h"

namespace tl::test {

namespace {

// A folder chooser that answers as a user would, remembering where it was opened.
struct FakeFolderChooser {
    std::optional<std::u16string> answer;
    std::vector<std::u16string> openedAt;

    LyricsSettingPage::FolderChooser Fn() {
        return [this](const std::u16string& current, QWidget*) {
            openedAt.push_back(current);
            return answer;
        };
    }
};

}  // namespace

void LyricsSettingPageTest::appliedWithNothingSelectedStoresDefaults() {
    // Values neither list offers (a hand-edited registry) open with nothing selected.
    MainSettings odd;
    odd.lyricsEncode = 65001;
    odd.lyricsAlign = 7;
    LyricsSettingPage page(odd);
    QCOMPARE(page.EncodeList()->currentIndex(), -1);
    QCOMPARE(page.AlignList()->currentIndex(), -1);
    MainSettings target;
    target.lyricsEncode = 936;
    target.lyricsAlign = 2;
    page.Apply(target);
    QCOMPARE(target.lyricsEncode, 0);
    QCOMPARE(target.lyricsAlign, 1);

    // The same when the selection is taken away from valid values.
    MainSettings valid;
    valid.lyricsEncode = 949;
    valid.lyricsAlign = 0;
    LyricsSettingPage cleared(valid);
    cleared.EncodeList()->setCurrentIndex(-1);
    cleared.AlignList()->setCurrentIndex(-1);
    cleared.Apply(valid);
    QCOMPARE(valid.lyricsEncode, 0);
    QCOMPARE(valid.lyricsAlign, 1);
}

void LyricsSettingPageTest::encodingListInItsOrder_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("codePage");
    QTest::newRow("default") << 0 << "Default" << 0;
    QTest::newRow("simplified chinese") << 1 << "Simplified Chinese" << 936;
    QTest::newRow("traditional chinese") << 2 << "Traditional Chinese" << 950;
    QTest::newRow("arabic") << 3 << "Arabic" << 1256;
    QTest::newRow("japanese") << 4 << "Japanese" << 932;
    QTest::newRow("korean") << 5 << "Korean" << 949;
    QTest::newRow("thai") << 6 << "Thai" << 874;
}

void LyricsSettingPageTest::encodingListInItsOrder() {
    QFETCH(int, row);
    QFETCH(QString, label);
    QFETCH(int, codePage);
    MainSettings settings;
    settings.lyricsEncode = codePage;
    LyricsSettingPage page(settings);
    QCOMPARE(page.EncodeList()->count(), 7);
    QCOMPARE(page.EncodeList()->itemText(row), label);
    // Opened on that code page, the row is selected; chosen from another, it is stored.
    QCOMPARE(page.EncodeList()->currentIndex(), row);
    MainSettings other;
    other.lyricsEncode = codePage == 874 ? 936 : 874;
    LyricsSettingPage chosen(other);
    chosen.EncodeList()->setCurrentIndex(row);
    chosen.Apply(other);
    QCOMPARE(other.lyricsEncode, codePage);
}

void LyricsSettingPageTest::alignmentListInItsOrder() {
    const QStringList labels = {"Align Left", "Align Center", "Align Right"};
    for (int value = 0; value < 3; ++value) {
        MainSettings settings;
        settings.lyricsAlign = value;
        LyricsSettingPage page(settings);
        QCOMPARE(page.AlignList()->count(), 3);
        QCOMPARE(page.AlignList()->itemText(value), labels[value]);
        QCOMPARE(page.AlignList()->currentIndex(), value);
        const int next = (value + 1) % 3;
        page.AlignList()->setCurrentIndex(next);
        page.Apply(settings);
        QCOMPARE(settings.lyricsAlign, next);
    }
}

void LyricsSettingPageTest::browseFillsTheFolder() {
    MainSettings settings;
    settings.lyricsFolder = u"/music/old/";
    LyricsSettingPage page(settings);
    FakeFolderChooser chooser;
    page.SetFolderChooser(chooser.Fn());

    // The folder box and "Browse..." follow the tick.
    QVERIFY(!page.UseFolderBox()->isChecked());
    QVERIFY(!page.FolderEdit()->isEnabled());
    QVERIFY(!page.BrowseButton()->isEnabled());
    QTest::mouseClick(page.UseFolderBox(), Qt::LeftButton);
    QVERIFY(page.FolderEdit()->isEnabled());
    QVERIFY(page.BrowseButton()->isEnabled());

    // Chosen: shown with one "/" at its end; the chooser opened on the folder shown.
    chooser.answer = u"/music/lyrics";
    QTest::mouseClick(page.BrowseButton(), Qt::LeftButton);
    QCOMPARE(chooser.openedAt, std::vector<std::u16string>{u"/music/old/"});
    QCOMPARE(page.FolderEdit()->text(), QStringLiteral("/music/lyrics/"));
    chooser.answer = u"/music/other/";
    page.Browse();
    QCOMPARE(chooser.openedAt.back(), std::u16string(u"/music/lyrics/"));
    QCOMPARE(page.FolderEdit()->text(), QStringLiteral("/music/other/"));
    // Cancelled: nothing changes.
    chooser.answer.reset();
    page.Browse();
    QCOMPARE(page.FolderEdit()->text(), QStringLiteral("/music/other/"));

    page.Apply(settings);
    QCOMPARE(settings.useFolder, 1);
    QCOMPARE(settings.lyricsFolder, std::u16string(u"/music/other/"));

    // Typed text is stored as typed; unticking stores the flag and keeps the folder.
    page.FolderEdit()->setText(QStringLiteral("/typed/here/"));
    QTest::mouseClick(page.UseFolderBox(), Qt::LeftButton);
    QVERIFY(!page.BrowseButton()->isEnabled());
    page.Apply(settings);
    QCOMPARE(settings.useFolder, 0);
    QCOMPARE(settings.lyricsFolder, std::u16string(u"/typed/here/"));
}

void LyricsSettingPageTest::folderTheLocaleCannotShowIsStoredExactly() {
    // A folder name byte that is not UTF-8 arrives as a lone surrogate; the box shows a
    // replacement character, yet the setting keeps the byte.
    const std::u16string exact = u"/music/caf\xDCE9/";
    MainSettings settings;
    settings.useFolder = 1;
    settings.lyricsFolder = exact;
    LyricsSettingPage page(settings);
    QCOMPARE(page.FolderEdit()->text(), QString::fromUtf16(u"/music/caf\xFFFD/"));
    MainSettings applied;
    page.Apply(applied);
    QCOMPARE(applied.lyricsFolder, exact);

    FakeFolderChooser chooser;
    chooser.answer = u"/other/\xDC80";
    page.SetFolderChooser(chooser.Fn());
    page.Browse();
    QCOMPARE(chooser.openedAt.back(), exact);
    page.Apply(applied);
    QCOMPARE(applied.lyricsFolder, std::u16string(u"/other/\xDC80/"));
}

void LyricsSettingPageTest::tooLongFolderIsRefused() {
    MainSettings settings;
    settings.useFolder = 1;
    settings.lyricsFolder = u"/short/";
    LyricsSettingPage page(settings);
    FakeFolderChooser chooser;
    // With the "/" added it passes the 259 characters the setting holds.
    chooser.answer = u"/" + std::u16string(258, u'a');
    page.SetFolderChooser(chooser.Fn());
    QString warned;
    WhenModal<QMessageBox>([&warned](QMessageBox* box) {
        warned = box->text();
        box->accept();
    });
    page.Browse();
    QVERIFY(warned.contains(QStringLiteral("too long")));
    QCOMPARE(page.FolderEdit()->text(), QStringLiteral("/short/"));

    // One shorter fits exactly.
    chooser.answer = u"/" + std::u16string(257, u'a');
    page.Browse();
    page.Apply(settings);
    QCOMPARE(settings.lyricsFolder.size(), size_t{259});
    QCOMPARE(settings.lyricsFolder.back(), u'/');
}

void LyricsSettingPageTest::previewOpensTheFontEditorAndApplyRemakesTheFont() {
    MainSettings settings;
    settings.RecreateLyricsFont();
    const uint32_t generation = settings.LyricsFontGeneration();
    LyricsSettingPage page(settings);
    page.resize(240, 268);
    QCOMPARE(page.Preview()->Text(), QStringLiteral("Click me to Set Lyrics Font"));
    const QFont before = page.Preview()->PreviewFont();

    int calls = 0;
    bool confirm = false;
    LyricsFont seen;
    page.SetFontEditor([&](LyricsFont& record, QWidget*) {
        ++calls;
        seen = record;
        record.height = -20;
        record.weight = 700;
        return confirm;
    });
    // Declined: nothing changes, and applying leaves the font alone.
    QTest::mouseClick(page.Preview(), Qt::LeftButton);
    QCOMPARE(calls, 1);
    QVERIFY(seen == settings.lyricsFont);
    QVERIFY(page.FontRecord() == settings.lyricsFont);
    page.Apply(settings);
    QCOMPARE(settings.LyricsFontGeneration(), generation);

    // A press that leaves the preview before it is let go is no click.
    QTest::mousePress(page.Preview(), Qt::LeftButton);
    QTest::mouseRelease(page.Preview(), Qt::LeftButton, {}, QPoint(-5, -5));
    QCOMPARE(calls, 1);

    // Confirmed: the preview shows it at once; the settings get it only on Apply.
    confirm = true;
    QTest::mouseClick(page.Preview(), Qt::LeftButton);
    QCOMPARE(calls, 2);
    QCOMPARE(page.FontRecord().height, -20);
    QVERIFY(page.Preview()->PreviewFont().pixelSize() > before.pixelSize());
    QCOMPARE(page.Preview()->PreviewFont().weight(), QFont::Bold);
    QCOMPARE(settings.lyricsFont.height, -12);
    page.Apply(settings);
    QCOMPARE(settings.lyricsFont.height, -20);
    QCOMPARE(settings.lyricsFont.weight, 700);
    QCOMPARE(settings.LyricsFontGeneration(), generation + 1);
    QVERIFY(settings.HasLyricsFont());
}

void LyricsSettingPageTest::appliedFontReachesTheLyricsView() {
    WindowRig rig("lyricsetting-window");
    QVERIFY(rig.Exposed());
    auto* pane = rig.window->findChild<LyricsPane*>(QStringLiteral("lyricsMainPane"));
    QVERIFY(pane);
    const QFont before = pane->Style().font;
    const quint32 generation = rig.bridge->LyricsFontGeneration();

    // As the options sheet does: a copy of the settings, the page applied into it, the copy handed
    // back to the player. Only the font changes, so only its new generation can bring it to the panes.
    MainSettings copy = rig.bridge->Settings();
    LyricsSettingPage page(copy);
    page.SetFontEditor([](LyricsFont& record, QWidget*) {
        record.height = 2 * record.height - 3;
        record.weight = 700;
        record.italic = 1;
        return true;
    });
    page.EditFont();
    page.Apply(copy);
    rig.bridge->Settings() = copy;
    QVERIFY(rig.bridge->LyricsFontGeneration() != generation);

    QTRY_VERIFY_WITH_TIMEOUT(pane->Style().font.italic(), 5000);
    QVERIFY(pane->Style().font.pixelSize() > before.pixelSize());
    QCOMPARE(pane->Style().font.weight(), QFont::Bold);
}

}  // namespace tl::test
