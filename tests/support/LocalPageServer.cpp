#include "LocalPageServer.h"

#include <QTcpSocket>

namespace orvelo::test {

namespace {

// Fills the whole page with a colour that steps every animation frame; the step shows in
// the red channel, so a picture tells how far the page had got.
constexpr char kCounterPage[] = R"page(<!doctype html><html><body style="margin:0">
<div id="fill" style="position:fixed;inset:0"></div>
<script>
let n = 0;
function step() { n = (n + 1) % 256; document.getElementById('fill').style.background = 'rgb(' + n + ',0,255)'; requestAnimationFrame(step); }
requestAnimationFrame(step);
</script></body></html>)page";

// The test clips' frame-number band across the top, carrying a count that steps every
// animation frame, so that the output tells which of the page's frames it shows.
constexpr char kBandPage[] = R"page(<!doctype html><html><body style="margin:0;background:rgb(128,128,128)">
<canvas id="band" width="1920" height="144" style="display:block"></canvas>
<script>
const band = document.getElementById('band').getContext('2d');
let n = 0;
function step() {
  n = (n + 1) % 1000;
  for (let bit = 0; bit < 16; ++bit) {
    band.fillStyle = (n >> (15 - bit)) & 1 ? '#fff' : '#000';
    band.fillRect(bit * 120, 0, 120, 144);
  }
  requestAnimationFrame(step);
}
requestAnimationFrame(step);
</script></body></html>)page";

constexpr char kGreenPage[] =
    R"page(<!doctype html><html><body style="margin:0;background:rgb(0,255,0)"></body></html>)page";

constexpr char kCameraPage[] = R"page(<!doctype html><html><body style="margin:0;background:rgb(0,255,0)">
<script>
navigator.mediaDevices.getUserMedia({video: true}).then(
  () => {
    document.body.style.background = 'rgb(255,0,0)'; },
  () => {
    document.body.style.background = 'rgb(0,0,255)'; });
</script></body></html>)page";

// Keeps 50 MB more in typed arrays every quarter second, each filled so that it is really
// held, up to 2 GB: about 200 MB/s, memory no script heap limit would see.
constexpr char kHungryPage[] = R"page(<!doctype html><html><body style="margin:0;background:rgb(0,255,0)">
<script>
const kept = [];
setInterval(() => {
  if (kept.length >= 40) return;
  const chunk = new Uint8Array(50 * 1024 * 1024);
  chunk.fill(1);
  kept.push(chunk);
}, 250);
</script></body></html>)page";

QByteArray response(const QByteArray& status, const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray page(const char* html) { return response("200 OK", "Content-Type: text/html\r\n", html); }

}  // namespace

LocalPageServer::LocalPageServer() { listen(QHostAddress::LocalHost); }

QString LocalPageServer::url(const QString& path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LocalPageServer::setSilent(const QString& path, bool silent) { silent_[path] = silent; }

void LocalPageServer::incomingConnection(qintptr socketDescriptor) {
    auto* socket = new QTcpSocket(this);
    socket->setSocketDescriptor(socketDescriptor);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        const QByteArray head = socket->peek(8192);
        if (!head.contains("\r\n\r\n")) return;
        socket->readAll();
        const QString path = QString::fromLatin1(head.split(' ').value(1));
        answer(socket, path);
    });
}

void LocalPageServer::answer(QTcpSocket* socket, const QString& path) {
    ++requests_[path];
    if (silent_.value(path)) return;
    if (path == u"/counter") {
        socket->write(page(kCounterPage));
    } else if (path == u"/band") {
        socket->write(page(kBandPage));
    } else if (path == u"/green") {
        socket->write(page(kGreenPage));
    } else if (path == u"/hungry") {
        socket->write(page(kHungryPage));
    } else if (path == u"/camera") {
        socket->write(page(kCameraPage));
    } else if (path == u"/to-file") {
        socket->write(response("302 Found", "Location: file:///etc/hostname\r\n", {}));
    } else if (path == u"/endless") {
        // Headers and the start of a green page, then nothing more: it never finishes.
        socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n"
            "<!doctype html><html><body style=\"margin:0;background:rgb(0,255,0)\">");
        return;
    } else {
        socket->write(response("404 Not Found", "Content-Type: text/plain\r\n", "no such page"));
    }
    socket->disconnectFromHost();
}

}  // namespace orvelo::test
