#pragma once

// What the main window's keyboard layer also carries: the handlers of the application
// notifications it answers (duplicate, add files, add web page, mute all, the mirror's
// applied project) and three value observers (completed transcodes, the auto-save
// settings, the loaded file's information). Observers react to changes only. Main thread.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

#include "mainwindow/transport/TransportContext.h"

namespace orvelo {

class FollowTargetPreloader;
class TranscodeBadgeMonitor;
class TranscodeManager;

// The window's members the handlers call; an unset one is skipped.
struct ShortcutSubscriptionHooks {
    std::function<void()> duplicateSelectedClip;
    std::function<void()> presentAddFilesPanel;
    std::function<void()> rebindLoadedLinkedAudioIfNeeded;
    std::function<void()> reconfigureAutoSaveTimer;
};

class ShortcutSubscriptions : public QObject {
    Q_OBJECT
public:
    ShortcutSubscriptions(TransportContext context, FollowTargetPreloader& preloader, TranscodeManager& transcode,
                          ShortcutSubscriptionHooks hooks, QObject* parent = nullptr);
    ~ShortcutSubscriptions() override;

    // The badge monitor waits for the operator's next click or key while a finished
    // transcode's badge shows.
    bool hasTranscodeBadgeMonitor() const { return badgeMonitor_ != nullptr; }

public slots:
    void orveloDuplicateSelectedClip();
    // A Backup that follows its Primary takes its playlist from the Primary: no panel opens.
    void orveloAddFiles();
    // Answered elsewhere; subscribed so the notification has its receiver here too.
    void orveloAddWebPage();
    void muteAllChannels();
    // The mirror replaced the project: the engine takes the current row's gain and the
    // follow-target pre-roll and linked audio are re-aimed.
    void orveloMirrorProjectApplied();

private:
    void transcodeStateChanged();
    void autoSaveSettingAssigned();
    void fileInfoChanged();

    TransportContext context_;
    FollowTargetPreloader& preloader_;
    TranscodeManager& transcode_;
    ShortcutSubscriptionHooks hooks_;
    bool hadCompletedTranscodes_;
    // A setting announces every assignment; the timer is reconfigured only when a value differs.
    std::pair<bool, qint64> lastAutoSave_;
    QString lastFileInfoVersion_;
    std::unique_ptr<TranscodeBadgeMonitor> badgeMonitor_;
};

}  // namespace orvelo
