// The countdown page in headless Chromium against the real server on loopback: the digits
// appear in their colour under the policy the server sends, and the "reconnecting…" pill
// appears once the server stops answering. With ORVELO_SCREENSHOT_DIR set the pictures are
// kept there.
#include "countdown/CountdownEngine.h"
#include "countdown/CountdownWebServer.h"
#include "settings/AppSettings.h"

#include "../../settings/SettingsTestStore.h"
#include "FreeLoopbackPort.h"
#include "Patience.h"
#include "SpawnedProcess.h"
#include "WebClients.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>
#include <utility>

namespace orvelo {
namespace {

using namespace std::chrono_literals;

// Debian's Chromium; the headless shell is the lighter of the two.
std::string chromiumProgram() {
    for (const char* name : {"chromium-headless-shell", "chromium", "chromium-browser", "google-chrome"})
        if (test::programInstalled(name)) return name;
    return {};
}

std::vector<std::string> chromiumCommand(const std::string& program, const QTemporaryDir& profile) {
    return {program,
            "--headless",
            "--no-sandbox",
            "--disable-gpu",
            "--no-first-run",
            "--hide-scrollbars",
            "--user-data-dir=" + profile.filePath(QStringLiteral("profile")).toStdString()};
}

// The share of pixels within a small distance of the colour.
double shareOfColour(const QImage& image, QColor colour) {
    qint64 matching = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
                    std::abs(pixel.blue() - colour.blue()) <
                30)
                ++matching;
        }
    return double(matching) / double(image.width() * image.height());
}

void keepPicture(const QString& path, const QString& name) {
    if (const QString folder = qEnvironmentVariable("ORVELO_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        QFile::remove(QDir(folder).filePath(name));
        QFile::copy(path, QDir(folder).filePath(name));
    }
}

// A relay on loopback in front of the server. It passes the first connections on, then holds
// the next ones unanswered until released, and passes every later one on: the browser's virtual time stands still while
// a request is pending, so the server can be stopped between two polls of the page.
class HoldingRelay : public QObject {
public:
    HoldingRelay(quint16 serverPort, int passed) : serverPort_(serverPort), passed_(passed) {
        listener_.listen(QHostAddress::LocalHost, 0);
        connect(&listener_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = listener_.nextPendingConnection()) relay(client);
        });
    }
    quint16 port() const { return listener_.serverPort(); }
    bool holding() const { return !held_.isEmpty(); }
    void release() {
        released_ = true;
        for (QTcpSocket* server : std::exchange(held_, {})) server->connectToHost(QHostAddress::LocalHost, serverPort_);
    }

private:
    void relay(QTcpSocket* client) {
        auto* server = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, server, [client, server] {
            if (server->state() == QAbstractSocket::ConnectedState) server->write(client->readAll());
        });
        connect(server, &QTcpSocket::connected, client, [client, server] { server->write(client->readAll()); });
        connect(server, &QTcpSocket::readyRead, client, [client, server] { client->write(server->readAll()); });
        connect(server, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(server, &QTcpSocket::errorOccurred, client, [client](QAbstractSocket::SocketError error) {
            if (error != QAbstractSocket::RemoteHostClosedError) client->abort();
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        if (released_ || passed_-- > 0)
            server->connectToHost(QHostAddress::LocalHost, serverPort_);
        else
            held_.append(server);
    }

    quint16 serverPort_;
    int passed_;
    QTcpServer listener_;
    QList<QTcpSocket*> held_;
    bool released_ = false;
};

class CountdownPageBrowser : public testing::Test {
protected:
    void SetUp() override {
        program = chromiumProgram();
        if (program.empty()) GTEST_SKIP() << "no Chromium: scripts/bootstrap installs chromium-headless-shell";
        ASSERT_TRUE(folder.isValid());
        settings.countdownShowClipNames.set(true);
        settings.countdownShowBookmark.set(true);
        settings.countdownBaseColor.set(QStringLiteral("green"));
        settings.countdownT1Enabled.set(false);
        settings.countdownT2Enabled.set(false);
        server = std::make_unique<CountdownWebServer>(engine);
        port = test::freeLoopbackPort();
        server->setEnabled(true, port, QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return server->isRunning(); }, test::kPatienceMs));
    }

    std::string pageAddress() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    std::string program;
    QTemporaryDir folder;
    test::SettingsTestStore fixture;
    AppSettings settings{fixture.store()};
    CountdownEngine engine{settings};
    std::unique_ptr<CountdownWebServer> server;
    quint16 port = 0;
};

TEST_F(CountdownPageBrowser, ShowsTheDigitsInTheirColourAndTheNamesAsText) {
    engine.publish(true, true, 25 * 83, 25.0, QStringLiteral("<img src=x onerror=alert(1)>Opening.mov"),
                   QStringLiteral("Interview.mov"), QStringLiteral("Applause"), 25 * 20);
    const QString picture = folder.filePath(QStringLiteral("countdown-page.png"));
    std::vector<std::string> command = chromiumCommand(program, folder);
    command.insert(command.end(), {"--window-size=1280,720", "--virtual-time-budget=3000",
                                   "--screenshot=" + picture.toStdString(), pageAddress()});
    const test::CommandResult result = test::runCommand(command);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    keepPicture(picture, QStringLiteral("countdown-page.png"));

    const QImage image(picture);
    ASSERT_FALSE(image.isNull()) << result.output;
    // The digits fill most of the width in the state's green (#33d959); the idle grey
    // "--:--:--" would have none.
    EXPECT_GT(shareOfColour(image, QColor(0x33, 0xd9, 0x59)), 0.02);

    // The names are text, never markup: the page's DOM holds no image the name smuggled in.
    command = chromiumCommand(program, folder);
    command.insert(command.end(), {"--virtual-time-budget=3000", "--dump-dom", pageAddress()});
    const test::CommandResult dom = test::runCommand(command);
    ASSERT_EQ(dom.exitCode, 0) << dom.output;
    EXPECT_NE(dom.output.find("01:23"), std::string::npos) << dom.output;
    EXPECT_NE(dom.output.find("&lt;img src=x onerror=alert(1)&gt;Opening.mov"), std::string::npos);
    EXPECT_EQ(dom.output.find("<img"), std::string::npos);
    EXPECT_NE(dom.output.find("Next:</span> Interview.mov"), std::string::npos);
    EXPECT_NE(dom.output.find("Applause"), std::string::npos);
}

TEST_F(CountdownPageBrowser, ShowsThePillOnceTheServerStops) {
    engine.publish(true, false, 25 * 42, 25.0, QStringLiteral("Opening.mov"), {}, std::nullopt, std::nullopt);
    // The page and two polls pass; the third poll waits while the server stops.
    HoldingRelay relay(port, 3);
    const QString log = folder.filePath(QStringLiteral("dom.html"));
    const QString picture = folder.filePath(QStringLiteral("countdown-page-reconnecting.png"));
    std::vector<std::string> command = chromiumCommand(program, folder);
    command.insert(command.end(),
                   {"--window-size=800,480", "--virtual-time-budget=5000", "--screenshot=" + picture.toStdString(),
                    "--dump-dom", "http://127.0.0.1:" + std::to_string(relay.port()) + "/"});
    test::SpawnedProcess browser;
    ASSERT_TRUE(browser.start(command, {}, log.toStdString()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return relay.holding(); }, test::kPatienceMs));
    server->setEnabled(false, port, QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server->isRunning(); }, test::kPatienceMs));
    relay.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.hasExited(); }, test::kPatienceMs));
    keepPicture(picture, QStringLiteral("countdown-page-reconnecting.png"));
    const std::string dom = test::fileText(log.toStdString());
    // The last picture stays, with the pill shown over it.
    EXPECT_NE(dom.find(">00:42<"), std::string::npos) << dom;
    EXPECT_NE(dom.find("<div id=\"pill\">reconnecting…</div>"), std::string::npos) << dom;
}

}  // namespace
}  // namespace orvelo
