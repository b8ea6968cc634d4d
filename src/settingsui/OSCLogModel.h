#pragma once

// The incoming-OSC log as a list model: one row per entry, oldest first. It keeps its own
// copy of the rows so that the list view hears exactly which rows came and went as the log
// appends new entries and drops its oldest.

#include "remote/osc/OSCLog.h"

#include <QAbstractListModel>
#include <QUuid>

#include <deque>

namespace orvelo {

class OSCLogModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Display is the address; the other parts of a row have roles of their own. A refused
    // command's reason is its RefusalRole and its tooltip; empty when the command was taken.
    enum Role { TimeRole = Qt::UserRole + 1, ArgsRole, MatchedRole, RefusalRole };

    explicit OSCLogModel(const OSCLog& log, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The newest row's identity; null while empty.
    QUuid lastEntryId() const;

private:
    void follow();

    const OSCLog& log_;
    std::deque<OSCLogEntry> rows_;
};

}  // namespace orvelo
