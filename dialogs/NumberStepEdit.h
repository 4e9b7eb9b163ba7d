#pragma once
// A number edit with an up-down arrow pair whose steps follow a rule of their own (the options
// pages' buffers step by 50, 5 or 2 with their own ends) rather than a range: a step changes only
// the text, and the value is whatever decimal number the text holds when it is read. Digits only,
// at most `maxChars` of them.
//
// User-interface thread only.
#include <QAbstractSpinBox>
#include <cstdint>

namespace tl {

class NumberStepEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    // rule: the number one step makes of the present one (`up` is the arrow that makes it larger).
    using Rule = int32_t (*)(int32_t value, bool up);

    NumberStepEdit(int maxChars, Rule rule, QWidget* parent = nullptr);

    // The decimal value of the text; 0 when it holds no digits.
    int32_t Value() const;
    void SetValue(int32_t value);

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;
    // Wide enough for maxChars digits besides the arrows.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    int maxChars_;
    Rule rule_;
};

}  // namespace tl
