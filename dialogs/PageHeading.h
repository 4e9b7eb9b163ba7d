#pragma once
// The heading every options page opens with: its name in the highlight colour on white, and a
// line across the page under it.
//
// User-interface thread only.
#include <QString>

class QBoxLayout;
class QWidget;

namespace tl {

// Adds the heading to the top of `layout` (the page's own).
void AddPageHeading(QBoxLayout* layout, const QString& text, QWidget* page);

}  // namespace tl
