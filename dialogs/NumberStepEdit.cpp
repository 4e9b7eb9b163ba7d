/*
 * Keeps its number only as text: Value parses it on demand, and each step parses, applies the rule
 * and writes the result back.
 */
#include "dialogs/NumberStepEdit.h"

#include <QLineEdit>

namespace tl {

NumberStepEdit::NumberStepEdit(int maxChars, Rule rule, QWidget* parent)
    : QAbstractSpinBox(parent), maxChars_(maxChars), rule_(rule) {
    lineEdit()->setMaxLength(maxChars);
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setAccelerated(true);
}

int32_t NumberStepEdit::Value() const {
    int32_t value = 0;
    for (QChar c : text()) {
        if (!c.isDigit()) break;
        value = value * 10 + c.digitValue();
    }
    return value;
}

void NumberStepEdit::SetValue(int32_t value) { lineEdit()->setText(QString::number(value)); }

void NumberStepEdit::stepBy(int steps) {
    int32_t value = Value();
    const bool up = steps > 0;
    // The rule runs once per step, so its ends hold within a larger jump: three steps up from 4920
    // under BufferLengthStep give 4970, 5000 and 5000.
    for (int i = 0; i < (up ? steps : -steps); ++i) value = rule_(value, up);
    SetValue(value);
    selectAll();
}

QSize NumberStepEdit::sizeHint() const {
    QSize size = QAbstractSpinBox::sizeHint();
    size.setWidth(size.width() + fontMetrics().horizontalAdvance(QString(maxChars_ + 1, u'9')));
    return size;
}

// Empty text is acceptable, so the box can be cleared while typing; Value then reads 0.
QValidator::State NumberStepEdit::validate(QString& input, int&) const {
    if (input.size() > maxChars_) return QValidator::Invalid;
    for (QChar c : input)
        if (c < u'0' || c > u'9') return QValidator::Invalid;
    return QValidator::Acceptable;
}

}  // namespace tl
