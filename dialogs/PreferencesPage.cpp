/*
 * Builds a page of on/off settings from one table and writes the ticks back on request. The
 * constructor turns each row of kBoxes into a check box and keeps the box with its member pointer
 * in boxes_. Apply walks the same pairs, so a row added to the table is both shown and stored.
 */
#include "dialogs/PreferencesPage.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "dialogs/PageHeading.h"
#include "settings/MainSettings.h"

namespace tl {

namespace {

struct BoxSpec {
    const char* name;
    const char* text;
    // A pointer to member, so one loop can read or write a different setting for each row.
    int32_t SettingsStore::*field;
};

// QT_TRANSLATE_NOOP only marks the text for translation; the constructor's tr() looks it up. Its
// context must stay the class's full name.
constexpr BoxSpec kBoxes[] = {
    {"DrawPeek", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Draw Peak meter"), &SettingsStore::drawPeek},
    {"SaveDefPlayList", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Load previous Playlist"),
     &SettingsStore::saveDefPlayList},
    {"AddExisting", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Add to playlist existing files"),
     &SettingsStore::addExisting},
    {"Resume", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Resume (Save position and track)"), &SettingsStore::resume},
    {"PlayOnStart", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Start playback at startup"),
     &SettingsStore::playOnStart},
    {"TrayIcon", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Show tray icon when minimized"), &SettingsStore::trayIcon},
    {"ScrollTitle", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Scroll title"), &SettingsStore::scrollTitle},
    {"ShowBubble", QT_TRANSLATE_NOOP("tl::PreferencesPage", "Show bubble when minimized"), &SettingsStore::showBubble},
};

}  // namespace

PreferencesPage::PreferencesPage(const MainSettings& settings, QWidget* parent) : OptionsPage(parent) {
    setObjectName(QStringLiteral("preferencesPage"));
    auto* layout = new QVBoxLayout(this);
    for (const BoxSpec& spec : kBoxes) {
        auto* box = new QCheckBox(tr(spec.text), this);
        box->setObjectName(QString::fromLatin1(spec.name));
        // Any nonzero value ticks the box, but Apply writes back 1, so a stored 5 becomes 1.
        box->setChecked(settings.*spec.field != 0);
        layout->addWidget(box);
        boxes_.push_back({box, spec.field});
    }
    layout->addStretch(1);
    AddPageHeading(layout, Title(), this);
}

void PreferencesPage::Apply(MainSettings& settings) {
    for (const Box& b : boxes_) settings.*b.field = b.box->isChecked() ? 1 : 0;
}

}  // namespace tl
