/*
 * Shows the stream buffer sizes and the proxy settings as an options page and writes them back on
 * request. The constructor copies the settings into the controls once; Apply reads the controls
 * into the settings object it is handed. In between, the page keeps the address text it first
 * showed, so that Apply can tell an edited address from an untouched one.
 */
#include "dialogs/StreamingPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dialogs/NumberStepEdit.h"
#include "dialogs/OptionsRules.h"
#include "dialogs/PageHeading.h"
#include "platform/Text.h"
#include "settings/MainSettings.h"

namespace tl {

StreamingPage::StreamingPage(const MainSettings& settings, QWidget* parent) : OptionsPage(parent) {
    setObjectName(QStringLiteral("streamingPage"));
    buffer_ = new NumberStepEdit(4, &StreamKbStep, this);
    buffer_->setObjectName(QStringLiteral("streamBuffer"));
    buffer_->SetValue(StreamKbShown(settings.streamingBuffer));
    prebuffer_ = new NumberStepEdit(4, &StreamKbStep, this);
    prebuffer_->setObjectName(QStringLiteral("streamPrebuffer"));
    prebuffer_->SetValue(StreamKbShown(settings.streamingPreBuffer));
    useProxy_ = new QCheckBox(tr("Use Proxy server"), this);
    useProxy_->setObjectName(QStringLiteral("useProxy"));
    useProxy_->setChecked(settings.streamingUseProxy != 0);
    proxy_ = new QLineEdit(this);
    proxy_->setObjectName(QStringLiteral("proxy"));
    proxy_->setMaxLength(int(SettingsStore::kMaxTextChars));
    proxy_->setText(QString::fromStdU16String(DisplayText(settings.streamingProxy)));
    // Read back from the edit rather than from the setting: setMaxLength cuts a longer address,
    // and comparing with the setting would then make an untouched address look edited.
    shownProxy_ = proxy_->text();

    auto* numbers = new QGridLayout;
    numbers->addWidget(new QLabel(tr("Buffer :"), this), 0, 0);
    numbers->addWidget(buffer_, 0, 1);
    numbers->addWidget(new QLabel(tr("KB"), this), 0, 2);
    numbers->addWidget(new QLabel(tr("Prebuffer :"), this), 1, 0);
    numbers->addWidget(prebuffer_, 1, 1);
    numbers->addWidget(new QLabel(tr("KB"), this), 1, 2);
    numbers->setColumnStretch(3, 1);

    auto* address = new QHBoxLayout;
    address->addWidget(new QLabel(tr("Address :"), this));
    address->addWidget(proxy_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(numbers);
    layout->addWidget(useProxy_);
    layout->addLayout(address);
    layout->addStretch(1);
    AddPageHeading(layout, Title(), this);
}

void StreamingPage::Apply(MainSettings& settings) {
    // The second argument is what stays when the typed number is too small: with 64 stored the
    // edit shows 128, typing 3 leaves 64, and typing 200 stores 100.
    settings.streamingBuffer = StreamBlocksToStore(buffer_->Value(), settings.streamingBuffer);
    settings.streamingPreBuffer = StreamBlocksToStore(prebuffer_->Value(), settings.streamingPreBuffer);
    settings.streamingUseProxy = useProxy_->isChecked() ? 1 : 0;
    // Untouched, the address stays as stored, even where the edit could only show a stand-in.
    if (proxy_->text() != shownProxy_) settings.streamingProxy = proxy_->text().toStdU16String();
}

}  // namespace tl
