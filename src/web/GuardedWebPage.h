#pragma once

// A web page that plays on air unattended: it navigates only to web addresses, opens no
// windows (a link meant for a new window opens in the page itself), shows no dialog,
// chooses no file and is granted no permission. It tells when a navigation committed,
// which the web engine does not report by itself.

#include <QWebEnginePage>

class QWebEngineNewWindowRequest;

namespace orvelo {

class GuardedWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    GuardedWebPage(QWebEngineProfile* profile, QObject* parent);

signals:
    // A new document of the main frame was made for a web address.
    void committed();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& message) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& message, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    void installScripts();
    void refuseEveryRequest();
    void openInThisPage(QWebEngineNewWindowRequest& request);

    // Known only to the page's own script world, so the page cannot fake a commit.
    const QString commitMarker_;
};

}  // namespace orvelo
