#pragma once
// The heading every options page and the small dialogs open with: the name in the highlight
// colour on white, and a line across the page under it.
//
// User-interface thread only.
#include <QString>

class QBoxLayout;
class QLayout;
class QWidget;

namespace tl {

// Adds the heading ("heading") to the top of `layout` (the page's own).
void AddPageHeading(QBoxLayout* layout, const QString& text, QWidget* page);
// The heading and its line as a layout of their own, for the caller to place.
QLayout* MakePageHeading(const QString& text, QWidget* page);

}  // namespace tl
