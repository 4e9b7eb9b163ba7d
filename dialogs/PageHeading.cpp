/*
 * Builds a bold title label with its own colours and a sunken line, and puts both at the head of a
 * box layout, either the caller's or a fresh one.
 */
#include "dialogs/PageHeading.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPalette>

namespace tl {

void AddPageHeading(QBoxLayout* layout, const QString& text, QWidget* page) {
    auto* heading = new QLabel(text, page);
    heading->setObjectName(QStringLiteral("heading"));
    QPalette colours = heading->palette();
    colours.setColor(QPalette::WindowText, page->palette().color(QPalette::Highlight));
    colours.setColor(QPalette::Window, Qt::white);
    heading->setPalette(colours);
    // A label does not fill its background by default, so the white would not show without this.
    heading->setAutoFillBackground(true);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    // Inserting at 0 and 1 lets the caller fill the layout first.
    layout->insertWidget(0, heading);
    layout->insertWidget(1, line);
}

QLayout* MakePageHeading(const QString& text, QWidget* page) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(2);
    AddPageHeading(layout, text, page);
    return layout;
}

}  // namespace tl
