/*
 * Shows web pages while turning down what they ask of the user or the machine. The constructor
 * applies the settings, mutes the audio, installs the scripts and connects the handlers, so this
 * is in place before a caller can load anything. Navigations, and links meant for another tab or
 * window, are judged by WebNavigationRules. The commit script is given a marker unique to this
 * page object; a console message with that marker and a web scheme comes back through
 * javaScriptConsoleMessage and raises committed().
 */
#include "web/GuardedWebPage.h"

#include <QUuid>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include "log/Log.h"
#include "web/WebNavigationRules.h"
#include "web/WebPageScripts.h"
#include "web/WebPageURL.h"

namespace orvelo {

namespace {

// DocumentCreation runs the script before the document's contents are loaded. ApplicationWorld
// keeps its variables apart from the page's own scripts, though both work on the same DOM.
QWebEngineScript documentStartScript(const QString& name, const QString& source, bool subFrames) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(subFrames);
    return script;
}

void lockDown(QWebEngineSettings& settings) {
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings.setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings.setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings.setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings.setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings.setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    settings.setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Pages on air start their media themselves; the mute keeps them silent.
    settings.setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
}

}  // namespace

// The marker is made in the initialiser list because installScripts passes it to the commit
// script; created any later, the script would be built with an empty one.
GuardedWebPage::GuardedWebPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), commitMarker_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    lockDown(*settings());
    setAudioMuted(true);
    installScripts();
    refuseEveryRequest();
}

void GuardedWebPage::installScripts() {
    // The mute script also runs in subframes, since embedded frames can play media. The commit
    // script below stays in the main frame, so embedded frames do not report commits.
    scripts().insert(documentStartScript(QStringLiteral("orvelo-mute"), WebPageScripts::muteScript(), true));
    scripts().insert(
        documentStartScript(QStringLiteral("orvelo-commit"), WebPageScripts::commitReportScript(commitMarker_), false));
}

void GuardedWebPage::refuseEveryRequest() {
    // Answers at once with a denial for the asking origin, so no question reaches the user.
    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::fullScreenRequested, this,
            [](QWebEngineFullScreenRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::newWindowRequested, this, &GuardedWebPage::openInThisPage);
}

void GuardedWebPage::openInThisPage(QWebEngineNewWindowRequest& request) {
    // A pop-up a script asked for is dropped; a link meant for another tab or window
    // replaces the page, as it would on a screen with no room for a second one.
    if (request.destination() == QWebEngineNewWindowRequest::InNewDialog) return;
    // The target will fill this page, so it is judged as a main-frame navigation. A refused
    // address is dropped here without a log line, and the current page stays.
    const QUrl url = request.requestedUrl();
    if (WebNavigationRules::navigationAllowed(url, true)) load(url);
}

// Returning false cancels the navigation. The frame kind is passed on so that the rules can tell
// embedded frames from the page itself, and the address goes through forLog before it is written.
bool GuardedWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (WebNavigationRules::navigationAllowed(url, isMainFrame)) return true;
    log::line("WEB", log::format("navigation refused for %s: only web pages may be shown",
                                 WebPageURL::forLog(url.toString()).c_str()));
    return false;
}

// The dialog overrides from here to chooseFiles return at once instead of opening a window that
// would wait for someone. A script sees confirm as cancelled, prompt as dismissed and the file
// chooser as closed with nothing picked.
void GuardedWebPage::javaScriptAlert(const QUrl&, const QString&) {}

bool GuardedWebPage::javaScriptConfirm(const QUrl&, const QString&) { return false; }

bool GuardedWebPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) { return false; }

QStringList GuardedWebPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) { return {}; }

// Console messages without the marker are dropped. What follows the marker must match exactly,
// including the leading space and the colon: the marker followed by " https:" emits committed(),
// while any other scheme emits nothing.
void GuardedWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                              const QString&) {
    // The engine's own error documents report a scheme of their own and are no commit.
    if (!message.startsWith(commitMarker_)) return;
    const QStringView scheme = QStringView(message).mid(commitMarker_.size());
    if (scheme == u" http:" || scheme == u" https:") emit committed();
}

}  // namespace orvelo
