#pragma once
// "Open URL..." (dialog 119): an address typed or picked from the last five. A picked address is
// taken as it stands and leaves the history alone; a typed one goes through the caller's accept
// function (which puts "http://" in front when needed, pushes it into the history and writes it),
// and while that gives no address (empty text, too long) the dialog stays open.
//
// User-interface thread only.
#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

class QComboBox;

namespace tl {

class UrlDialog : public QDialog {
    Q_OBJECT
public:
    // acceptTyped: the address for typed text, empty when there is none.
    UrlDialog(const QStringList& history, std::function<QString(const QString&)> acceptTyped,
              QWidget* parent = nullptr);

    QComboBox* Combo() const { return combo_; }
    // The chosen address after OK.
    QString Address() const { return address_; }

    void accept() override;

private:
    QComboBox* combo_;
    std::function<QString(const QString&)> acceptTyped_;
    QString address_;
};

}  // namespace tl
