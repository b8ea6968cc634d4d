/*
 * Mirrors the log in rows of its own and turns each change into narrow model signals. The log
 * reports only that its entries changed, so follow() looks up its newest row there by id, then
 * removes rows from the front and appends at the back, or resets. data() reads only the copy,
 * which therefore matches what the view has been told. The log is held by reference and must
 * outlive the model.
 */
#include "settingsui/OSCLogModel.h"

#include "remote/osc/OSCLog.h"

#include <algorithm>

namespace orvelo {

OSCLogModel::OSCLogModel(const OSCLog& log, QObject* parent)
    : QAbstractListModel(parent), log_(log), rows_(log.entries()) {
    connect(&log_, &OSCLog::entriesChanged, this, &OSCLogModel::follow);
}

int OSCLogModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

QVariant OSCLogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const OSCLogEntry& entry = rows_[std::size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole: return entry.address;
    case TimeRole: return entry.time;
    case ArgsRole: return entry.args;
    case MatchedRole: return entry.matched;
    case RefusalRole: return entry.refusal;
    case Qt::ToolTipRole:
        return entry.refusal.isEmpty() ? QVariant() : QVariant(QStringLiteral("Refused: ") + entry.refusal);
    default: return {};
    }
}

QUuid OSCLogModel::lastEntryId() const { return rows_.empty() ? QUuid() : rows_.back().id; }

void OSCLogModel::follow() {
    const std::deque<OSCLogEntry>& entries = log_.entries();
    // The log only appends and drops its oldest; where our newest row sits in it tells both.
    const auto kept =
        rows_.empty() ? entries.end() : std::find_if(entries.begin(), entries.end(), [&](const OSCLogEntry& entry) {
            return entry.id == rows_.back().id;
        });
    // Nothing to build on: there are no rows yet, or the newest one has left the log, as after
    // clearing.
    if (kept == entries.end()) {
        beginResetModel();
        rows_ = entries;
        endResetModel();
        return;
    }
    // With rows 1 to 5 and a log of 3 to 7, row 5 is at index 2, so keptCount is 3: 5 - 3 = 2 rows
    // are dropped and 5 - 3 = 2 are added.
    const auto keptCount = std::size_t(kept - entries.begin()) + 1;
    const std::size_t dropped = rows_.size() - std::min(rows_.size(), keptCount);
    if (dropped > 0) {
        beginRemoveRows({}, 0, int(dropped) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + std::ptrdiff_t(dropped));
        endRemoveRows();
    }
    const std::size_t added = entries.size() - keptCount;
    if (added > 0) {
        beginInsertRows({}, int(rows_.size()), int(rows_.size() + added) - 1);
        // The iterator points into the log, not into rows_, so the removal above has not
        // invalidated it.
        rows_.insert(rows_.end(), kept + 1, entries.end());
        endInsertRows();
    }
}

}  // namespace orvelo
