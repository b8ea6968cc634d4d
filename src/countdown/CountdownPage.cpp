/*
 * Builds the page and its security policy from the same two constants, so a change to the style or
 * script reaches both. In the browser the script asks for "/state", draws the answer, and waits
 * 250 ms after each round has ended before the next, so requests never overlap. A request is given
 * up after two seconds where the browser can abort it. A failed round shows the pill and leaves
 * the last drawn countdown standing; the pill goes away only after a state has been drawn without
 * error.
 */
#include "countdown/CountdownPage.h"

#include <QCryptographicHash>

namespace orvelo {

namespace {

// The bookmark is positioned absolutely under the stack, so its coming and going does not move the
// centred digits. The [hidden] rule is marked important so that no display value set elsewhere can
// show a hidden element. Font sizes for the names and the bookmark are starting values: 3.2vmin in
// a 1920 by 1080 window is about 35px, until the script sets sizes from the scales in the state.
constexpr char kStyle[] = R"css(
html,body{margin:0;padding:0;height:100%;overflow:hidden;overscroll-behavior:none;background:#000;color:#fff;font-family:"SF Mono",Menlo,Consolas,monospace;-webkit-user-select:none;user-select:none}
body{display:flex;align-items:center;justify-content:center}
[hidden]{display:none!important}
#stack{position:relative;width:100vw;display:flex;flex-direction:column;align-items:center;text-align:center;gap:1.5vh}
.line{max-width:94vw;white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
.name{color:#9e9e9e;font-size:clamp(14px,3.2vmin,40px)}
.label{font-weight:700;text-decoration:underline}
#bookmark{position:absolute;top:calc(100% + 1.5vh);left:50%;transform:translateX(-50%);color:#bdbdbd;font-size:clamp(16px,4.5vmin,56px)}
#digits{font-weight:700;line-height:1;white-space:nowrap;font-variant-numeric:tabular-nums;color:#9e9e9e}
#pill{position:fixed;left:50%;transform:translateX(-50%);bottom:max(16px,env(safe-area-inset-bottom));background:#1a1a1a;color:#9e9e9e;border:1px solid #333;border-radius:9999px;font-size:14px;padding:6px 14px}
)css";

// Every text from the server is set with textContent and never parsed as markup: clip and
// bookmark names are whatever the operator's files are called.
constexpr char kScript[] = R"js(
(function () {
  "use strict";
  var FONT = '"SF Mono", Menlo, Consolas, monospace';
  var IDLE = "--:--:--";
  var GREY = "#9e9e9e";
  var digits = document.getElementById("digits");
  var current = document.getElementById("current");
  var next = document.getElementById("next");
  var bookmark = document.getElementById("bookmark");
  var pill = document.getElementById("pill");
  var canvas = document.createElement("canvas");
  var context = canvas.getContext ? canvas.getContext("2d") : null;
  var digitsScale = 1.0;
  var shownNext = "";

  function textWidth(text) {
    if (!context) return text.length * 100 * 0.62;
    context.font = "700 100px " + FONT;
    return context.measureText(text).width;
  }

  function fit() {
    var width = textWidth(digits.textContent || IDLE);
    var size = width > 0 ? 100 * (0.9 * window.innerWidth) / width : 0.55 * window.innerHeight;
    size = Math.min(size, 0.55 * window.innerHeight);
    digits.style.fontSize = Math.max(24, Math.floor(size * digitsScale)) + "px";
  }

  function setLine(element, text) {
    if (element.textContent !== text) element.textContent = text;
    element.hidden = text === "";
  }

  function setNext(name) {
    if (name === shownNext) return;
    shownNext = name;
    while (next.firstChild) next.removeChild(next.firstChild);
    if (name !== "") {
      var label = document.createElement("span");
      label.className = "label";
      label.textContent = "Next:";
      next.appendChild(label);
      next.appendChild(document.createTextNode(" " + name));
    }
    next.hidden = name === "";
  }

  function styleLine(element, color, scale, digitPixels) {
    if (color) element.style.color = String(color);
    if (scale) element.style.fontSize = Math.max(12, Math.round(digitPixels * scale)) + "px";
  }

  function render(s) {
    var lengthBefore = digits.textContent.length;
    var scaleBefore = digitsScale;
    digits.textContent = s.hasClip ? String(s.formatted) : IDLE;
    digits.style.color = s.hasClip ? String(s.color) : GREY;
    setLine(current, s.current ? String(s.current) : "");
    setNext(s.next ? String(s.next) : "");
    setLine(bookmark, s.bookmarkFormatted != null
      ? "\u2691 " + (s.bookmarkName != null ? String(s.bookmarkName) : "") + " \u2014 " + String(s.bookmarkFormatted)
      : "");
    digitsScale = Number(s.digitsScale) || 1.0;
    if (digits.textContent.length !== lengthBefore || digitsScale !== scaleBefore) fit();
    var digitPixels = parseFloat(window.getComputedStyle(digits).fontSize) || 96;
    styleLine(current, s.currentColor, Number(s.currentScale), digitPixels);
    styleLine(next, s.nextColor, Number(s.nextScale), digitPixels);
    styleLine(bookmark, s.bookmarkColor, Number(s.bookmarkScale), digitPixels);
  }

  // One request at a time, each round chained to the last by a single timer.
  function poll() {
    var controller = window.AbortController ? new AbortController() : null;
    var abortTimer = controller ? setTimeout(function () { controller.abort(); }, 2000) : null;
    fetch("/state", { cache: "no-store", signal: controller ? controller.signal : undefined })
      .then(function (response) {
        if (!response.ok) throw new Error("status " + response.status);
        return response.json();
      })
      .then(function (s) {
        render(s);
        pill.hidden = true;
      })
      .catch(function () { pill.hidden = false; })
      .then(function () {
        if (abortTimer !== null) clearTimeout(abortTimer);
        setTimeout(poll, 250);
      });
  }

  window.addEventListener("resize", fit);
  document.addEventListener("visibilitychange", function () { if (!document.hidden) fit(); });
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(fit);
  fit();
  poll();
})();
)js";

// Gives a hash in the quoted form a Content-Security-Policy expects. The browser hashes everything
// between the opening and closing tag, line breaks included, so `text` must be exactly what the
// page holds there. It is read up to its terminating zero.
QByteArray hashSource(const char* text) {
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

}  // namespace

const QByteArray& countdownPageHtml() {
    // The constants are joined directly to their tags; even one space added between them would
    // change the hashed text, and the browser would refuse the style or script. The script stands
    // after the elements because it looks them up by id as soon as it runs. It measures the digits
    // at 100px and scales from there: eight characters 496 wide in a 1920 by 1080 window give
    // 348px, below the height limit of 594. Later states measure again only when the text's length
    // or the scale changes.
    static const QByteArray page = QByteArray(R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1, viewport-fit=cover">
<title>ORVELO Countdown</title>
<style>)html") + kStyle + R"html(</style>
</head>
<body>
<div id="stack">
<div id="current" class="line name" hidden></div>
<div id="digits">--:--:--</div>
<div id="next" class="line name" hidden></div>
<div id="bookmark" class="line" hidden></div>
</div>
<div id="pill" hidden>reconnecting&hellip;</div>
<script>)html" + kScript + R"html(</script>
</body>
</html>
)html";
    return page;
}

const QByteArray& countdownContentSecurityPolicy() {
    // The last three directives are spelled out because default-src does not cover them. 'self' in
    // connect-src is what lets the script fetch "/state". Sizes and colours the script sets
    // through element.style are not blocked by style-src, but a style attribute written into the
    // markup would be.
    static const QByteArray policy =
        "default-src 'none'; style-src " + hashSource(kStyle) + "; script-src " + hashSource(kScript) +
        "; connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
    return policy;
}

}  // namespace orvelo
