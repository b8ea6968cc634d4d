#pragma once

// The output settings pushed into the engine and the OSC senders: the engine never reads
// the settings itself. Once watching, every settings change is looked at once the burst it
// belongs to is over (a project applies many keys at once), and each push whose settings
// really changed runs once, in the order of the table below. A change of the senders' hosts
// alone waits until the typing settles (0.5 s without another change, or Return in the
// host field), so that a half-typed host is never looked up or sent to. Main thread.
//
//   output format · output mode · idle content · pointer hiding · idle image ·
//   timecode outputs · buffer depth · OSC senders · audio routing

#include "core/AppTime.h"
#include "mainwindow/control/SettingsSnapshots.h"
#include "settings/SettingsEnums.h"

#include <QObject>

#include <functional>
#include <optional>
#include <vector>

class OSCSender;

namespace orvelo {

class AppSettings;
class StatusPublisher;
class VideoPlayer;

// What the pushes ask of the rest of the window and of the application.
struct EngineConfigHooks {
    // After a change of the output raster: true when a loaded web row was cued again at it.
    std::function<bool()> recueLoadedWebRowForNewRaster;
    // After a change of the output raster: the follow-target preload prepared again.
    std::function<void()> refreshAutoNextPreload;
    // The process-wide flag that hides the pointer over the external programme display.
    std::function<void(bool hide)> setHideCursorOnExternal;
};

class EngineConfigPushes final : public QObject {
    Q_OBJECT
public:
    // How long a typed host must stay unchanged before the senders take it.
    static constexpr std::chrono::milliseconds kHostSettle{500};

    EngineConfigPushes(AppSettings& settings, VideoPlayer& player, OSCSender& timecodeSender, OSCSender& statusSender,
                       StatusPublisher& publisher, EngineConfigHooks hooks, QObject* parent = nullptr);
    ~EngineConfigPushes() override;

    // An external display always follows the clip's format.
    AJAOutputMode effectiveOutputMode() const;

    void applyDefaultOutputFormat(AJAOutputFormat format);
    void applyOutputMode();
    void pushTimecodeSettings();
    // Points both senders at their destinations (closing a sender that is off) and
    // rebuilds the publishing timers at the current send rate.
    void reconfigureOSCSender();
    // Return in a host field: a host still settling reaches the senders now.
    void commitOSCHost();
    void applyAudioRouting();

    // The pushes a settings change re-runs, in the order they run.
    enum class Push {
        outputFormat,
        outputMode,
        idleContent,
        pointerHiding,
        idleImage,
        timecodeOutputs,
        bufferDepth,
        oscSenders,
        audioRouting,
    };
    Q_ENUM(Push)

    // From now on changes re-run their pushes; values already set are taken as pushed.
    void watchSettings();
    void stopWatching();

signals:
    // A settings change re-ran the push.
    void pushRan(EngineConfigPushes::Push push);

private:
    struct Watch {
        Push push;
        // True (and the new value kept) when the watched value differs from the last one.
        std::function<bool()> takeChange;
        std::function<void()> run;
        // True when the change runs later, when it settles, rather than now.
        std::function<bool()> waits;
    };
    template <typename Read>
    Watch watch(Push push, Read read, std::function<void()> run);
    void scheduleLook();
    void lookAtChanges();
    // True when the sender settings differ from those applied only in the hosts: the
    // settle is (re)started then, and anything waiting is dropped when nothing differs.
    bool oscChangeWaits();
    void cancelHostSettle();

    AppSettings& settings_;
    VideoPlayer& player_;
    OSCSender& timecodeSender_;
    OSCSender& statusSender_;
    StatusPublisher& publisher_;
    EngineConfigHooks hooks_;
    std::vector<Watch> watches_;
    QMetaObject::Connection settingsConnection_;
    std::optional<Scheduler::TaskId> pendingLook_;
    // The sender settings the senders were last configured with.
    OSCConfigSnapshot appliedOSC_;
    std::optional<Scheduler::TaskId> pendingHostSettle_;
};

}  // namespace orvelo
