/*
 * Builds a complete HTTP/1.1 answer in one byte array. The route picks the status, content type,
 * extra headers and body, and one helper joins them; only the state route reads the countdown
 * state.
 */
#include "countdown/CountdownWebResponse.h"

#include "countdown/CountdownPage.h"
#include "countdown/CountdownStateJson.h"

#include <QByteArrayList>

namespace orvelo {

namespace {

QByteArray message(const char* status, const char* contentType, const QByteArrayList& extraHeaders,
                   const QByteArray& body) {
    // QByteArray::size() counts bytes, as Content-Length requires: the body "not found" gives 9.
    QByteArray bytes = "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: " + contentType +
                       "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    for (const QByteArray& header : extraHeaders) bytes += header + "\r\n";
    // The empty line made by the last two CRLFs ends the head, so headers must be added before it.
    bytes += "Content-Security-Policy: " + countdownContentSecurityPolicy() +
             "\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n";
    bytes += body;
    return bytes;
}

}  // namespace

QByteArray countdownResponse(CountdownRoute route, const CountdownState& state) {
    switch (route) {
    case CountdownRoute::page: return message("200 OK", "text/html; charset=utf-8", {}, countdownPageHtml());
    case CountdownRoute::state:
        return message("200 OK", "application/json", {"Cache-Control: no-store"}, countdownStateJson(state));
    // Leaves the switch for the 404 below, which also answers a value outside the enumerators.
    case CountdownRoute::notFound: break;
    }
    return message("404 Not Found", "text/plain; charset=utf-8", {}, "not found");
}

}  // namespace orvelo
