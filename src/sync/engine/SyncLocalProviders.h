#pragma once

// What the link tells its peer about this machine, and the owner it hands messages to:
// providers and hooks that other parts install on the main thread and the link calls on its
// own. Every provider must be safe to call from the link's thread; this holder only makes
// installing and calling them safe against each other.

#include "settings/ProjectSettingsSync.h"
#include "sync/model/SyncMessage.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace orvelo {

class SyncLocalProviders {
public:
    using TextProvider = std::function<QString()>;
    using FlagProvider = std::function<bool()>;
    using SnapshotProvider = std::function<SyncMessage::OutputSettingsSnapshot(const QString& kind)>;
    using MessageHook = std::function<void(const SyncMessage&)>;
    using EventHook = std::function<void()>;

    // The output kind: "aja", "bmd", "display" or "none" ("none" until installed).
    void setOutputKind(TextProvider provider);
    QString outputKind() const;
    // The local player plays (false until installed).
    void setIsPlaying(FlagProvider provider);
    bool isPlaying() const;
    // The genlock state text ("n/a" until installed).
    void setGenlock(TextProvider provider);
    QString genlock() const;
    // The project revision last pushed or applied (none until installed).
    void setProjectRev(std::function<std::optional<qint64>()> provider);
    std::optional<qint64> projectRev() const;
    // This machine's output settings for a kind (none until installed).
    void setOutputSnapshot(SnapshotProvider provider);
    std::optional<SyncMessage::OutputSettingsSnapshot> outputSnapshot(const QString& kind) const;
    // The Primary's delay of its Backup in seconds (0 until installed).
    void setBackupDelaySec(std::function<double()> provider);
    double backupDelaySec() const;
    // A Backup follows its Primary, not in local control (false until installed).
    void setMirroring(FlagProvider provider);
    bool mirroring() const;
    // The settings a Backup keeps local and those needing attention (empty until installed).
    void setSettingsWireStatus(std::function<SettingsWireStatus()> provider);
    SettingsWireStatus settingsWireStatus() const;
    // The clock channel's bound UDP port (0 while none) and its health.
    void setClockPort(std::function<quint16()> provider);
    quint16 clockPort() const;
    void setClockHealthy(FlagProvider provider);
    bool clockHealthy() const;

    // The owner of every authenticated message the link does not handle itself.
    void setOnMessage(MessageHook hook);
    // Returns false when no owner is installed (the message is dropped).
    bool deliver(const SyncMessage& message) const;
    void setOnConnected(EventHook hook);
    void connected() const;
    void setOnLost(EventHook hook);
    void lost() const;

private:
    mutable std::mutex mutex_;
    TextProvider outputKind_;
    FlagProvider isPlaying_;
    TextProvider genlock_;
    std::function<std::optional<qint64>()> projectRev_;
    SnapshotProvider outputSnapshot_;
    std::function<double()> backupDelaySec_;
    FlagProvider mirroring_;
    std::function<SettingsWireStatus()> settingsWireStatus_;
    std::function<quint16()> clockPort_;
    FlagProvider clockHealthy_;

    // Hooks have a lock of their own: an owner's handler may read a provider.
    mutable std::mutex hookMutex_;
    MessageHook onMessage_;
    EventHook onConnected_;
    EventHook onLost_;
};

}  // namespace orvelo
