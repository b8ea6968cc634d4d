#pragma once

// The scripts put into every page a web row renders, before the page's own run.

#include <QString>

namespace orvelo::WebPageScripts {

// Mutes every audio and video element of a frame, now, when one is added and whenever one
// starts playing or changes its volume. Defines no global names.
QString muteScript();

// Reports the frame's new document through a console message carrying `marker` and the
// document's scheme, so the renderer learns that a navigation committed. The page cannot
// see the marker: the script runs in a world of its own.
QString commitReportScript(const QString& marker);

}  // namespace orvelo::WebPageScripts
