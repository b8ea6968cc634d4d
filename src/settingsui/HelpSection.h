#pragma once

// The two building blocks of every help page: a titled card and a row that pairs a name
// with its explanation, plus the running text between rows. Fonts follow the interface
// scale; spacings, paddings and the name column do not.

#include <QList>
#include <QString>

class QLabel;
class QWidget;

namespace orvelo {

// The space between the blocks of a help page, top to bottom.
inline constexpr int kHelpPageSpacing = 22;

// A card: the title in the accent colour over a divider, then the content top to bottom, on
// a rounded, lightly filled and outlined ground that spans the width it is given.
QWidget* helpSection(const QString& title, const QList<QWidget*>& content, QWidget* parent);
// A name in a column 200 points wide and its explanation wrapping beside it.
QWidget* helpItem(const QString& name, const QString& explanation, QWidget* parent);
// An introduction or closing line inside a card: callout, secondary colour, wrapped.
QLabel* helpRunningText(const QString& text, QWidget* parent);
// Lets every text of a page be selected and copied.
void makeTextSelectable(QWidget& page);

}  // namespace orvelo
