#pragma once
// The heading line at the top of an options page and of the small dialogs: the text in the
// system's highlight colour on the page's own background, with a rule under it.
#include <QString>

class QLayout;
class QWidget;

namespace tl {

// A heading ("heading") and its rule, for the top of `parent`'s layout.
QLayout* MakePageHeading(const QString& text, QWidget* parent);

}  // namespace tl
