#pragma once

// One machine's firing, "Media" and "Link health" sections over that machine's real
// services, with sync on.

#include "BackupPageMachine.h"

#include <memory>

namespace orvelo::test {

class HealthWorld : public BackupPageMachine {
public:
    // Paired in this role; the link's state is the test's.
    explicit HealthWorld(SyncRole role);
    // Over a started, paired link.
    explicit HealthWorld(SyncEngine& startedLink);

    // Shows the view as the page does, replacing the one shown before.
    template <typename View, typename... Args>
    View& show(Args&&... args) {
        auto* made = new View(services(), std::forward<Args>(args)...);
        place(made);
        return *made;
    }

    template <typename Widget = QWidget>
    Widget* find(const QString& name) const {
        return view->findChild<Widget*>(name);
    }
    bool shows(const QString& name) const;
    QString text(const QString& name) const;
    // Keeps the view's picture at both interface scales under ORVELO_SCREENSHOT_DIR.
    void screenshot(const QString& name);

    std::unique_ptr<QWidget> view;

private:
    void place(QWidget* made);
};

}  // namespace orvelo::test
