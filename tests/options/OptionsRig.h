#pragma once
// The options tests run against a real player core (engine on the Null device) in a home folder
// of their own; the desktop's association files (XDG folders) live there too, so nothing of the
// user's is read or written.
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>

#include "dialogs/NumberStepEdit.h"
#include "dialogs/OptionsSheet.h"
#include "settings/RegistryFile.h"
#include "shell/window/PlayerBridge.h"
#include "tests/support/BridgeRig.h"

namespace tl::test {

struct OptionsRig : BridgeRig {
    OptionsRig() : BridgeRig("options-home", PlayerHome::kDesktopInside) {}

    // A fresh sheet on the present settings (the last one is closed first).
    OptionsSheet& Open(OptionsSheet::Chooser choose = {}) {
        sheet.reset();
        sheet = std::make_unique<OptionsSheet>(*bridge, nullptr, std::move(choose));
        return *sheet;
    }
    template <typename T>
    T* Find(const char* name) {
        T* found = sheet->findChild<T*>(QString::fromLatin1(name));
        if (!found) qWarning("no control named %s", name);
        return found;
    }
    // Replaces the text of a number edit or a line edit the way a user types it.
    void Type(const char* name, const QString& text) {
        QWidget* w = sheet->findChild<QWidget*>(QString::fromLatin1(name));
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit && w) edit = w->findChild<QLineEdit*>();
        if (!edit) {
            qWarning("no edit named %s", name);
            return;
        }
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
    }
    QString Text(const char* name) {
        QWidget* w = sheet->findChild<QWidget*>(QString::fromLatin1(name));
        QLineEdit* edit = qobject_cast<QLineEdit*>(w);
        if (!edit && w) edit = w->findChild<QLineEdit*>();
        return edit ? edit->text() : QStringLiteral("<none>");
    }
    // The registry file as it is on disk now.
    Registry OnDisk() const {
        RegistryFile file;
        file.Load();
        return file.Data();
    }

    std::unique_ptr<OptionsSheet> sheet;   // goes before the bridge it edits
};

}  // namespace tl::test
