#pragma once

// A question the operator must answer (any modal window: the quit question, a save panel, an
// alert) is never covered by one of our always-on-top windows. While a question is up it is
// put on top itself and the window that gives way drops to the ordinary layer, where fronting
// itself cannot cover the question; once the last question has gone, the window is on top
// again as it was.

class QWidget;

namespace orvelo {

// For an always-on-top window of ours that floats free over the others; what it takes is
// owned by the window.
void giveWayToQuestions(QWidget& window);

}  // namespace orvelo
