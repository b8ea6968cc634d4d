#pragma once

// A trigger-timecode sheet that only notes the rows it was opened for.

#include "remote/TriggerTCEditModifier.h"

#include <QList>
#include <QUuid>

namespace orvelo::test {

class RecordingTriggerSheet final : public TriggerTCEditPresenter {
public:
    void present(const TriggerTCEditTarget& target, const QSet<QString>&, const TriggerTCCommit&,
                 std::function<void()>) override {
        opened << target.itemID;
    }
    void dismiss() override {}

    QList<QUuid> opened;
};

}  // namespace orvelo::test
