/*
 * Builds the two scripts as plain text; nothing here runs them.
 */
#include "web/WebPageScripts.h"

namespace orvelo::WebPageScripts {

QString muteScript() {
    // Media events do not bubble, hence the capturing listeners; muting only unmuted elements
    // stops volumechange from looping.
    return QStringLiteral(R"JS((function () {
  function mute(element) {
    try { if (element.muted !== true) element.muted = true; } catch (e) {}
  }
  function muteAll() {
    document.querySelectorAll('audio,video').forEach(mute);
  }
  function onMedia(event) {
    var target = event.target;
    if (target && (target.tagName === 'VIDEO' || target.tagName === 'AUDIO')) mute(target);
  }
  document.addEventListener('play', onMedia, true);
  document.addEventListener('volumechange', onMedia, true);
  new MutationObserver(muteAll).observe(document, {childList: true, subtree: true});
  muteAll();
})();)JS");
}

QString commitReportScript(const QString& marker) {
    // Marker abc on an https page reports "abc https:"; it is quoted unescaped, so it must contain
    // no quote or backslash.
    return QStringLiteral("console.info(%1 + ' ' + location.protocol);").arg(u'\'' + marker + u'\'');
}

}  // namespace orvelo::WebPageScripts
