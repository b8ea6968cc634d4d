#pragma once

// The thin line between the parts of a window or a card: white at 15 %, whatever the theme.

class QFrame;
class QWidget;

namespace orvelo {

QFrame* horizontalDivider(QWidget* parent);

}  // namespace orvelo
