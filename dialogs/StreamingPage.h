#pragma once
// The "Streaming" page: the stream buffer ("streamBuffer") and prebuffer ("streamPrebuffer"), shown
// in KB, twice the stored 2 KB block counts, with their arrows; "Use Proxy server" ("useProxy")
// and the proxy's address ("proxy", up to 259 characters). A typed number of 3 or less keeps the
// stored value; others are clamped to 4 .. 1024 KB and stored halved.
//
// User-interface thread only.
#include "dialogs/OptionsPage.h"

class QCheckBox;
class QLineEdit;

namespace tl {

class NumberStepEdit;

class StreamingPage : public OptionsPage {
    Q_OBJECT
public:
    explicit StreamingPage(const MainSettings& settings, QWidget* parent = nullptr);
    QString Title() const override { return tr("Streaming"); }
    void Apply(MainSettings& settings) override;

private:
    NumberStepEdit* buffer_ = nullptr;
    NumberStepEdit* prebuffer_ = nullptr;
    QCheckBox* useProxy_ = nullptr;
    QLineEdit* proxy_ = nullptr;
    QString shownProxy_;
};

}  // namespace tl
