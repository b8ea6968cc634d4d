#pragma once

// The one self-contained page the countdown server answers "/" with, and the
// Content-Security-Policy that lets exactly its own inline style and script run.

#include <QByteArray>

namespace orvelo {

// The page's bytes, the same for every request.
const QByteArray& countdownPageHtml();
// The policy for every answer: nothing but the page's own style and script (named by their
// SHA-256 hashes) and its polls of this server.
const QByteArray& countdownContentSecurityPolicy();

}  // namespace orvelo
