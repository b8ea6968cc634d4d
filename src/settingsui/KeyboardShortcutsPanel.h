#pragma once

// The Help tab's Keyboard page: the shortcut groups one under another, each row a key cap
// and its action, every action starting at the same place, then the closing note. It takes
// nothing, keeps nothing and has no controls.

#include <QWidget>

#include <vector>

namespace orvelo {

struct KeyboardShortcut;

class KeyboardShortcutsPanel final : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardShortcutsPanel(QWidget* parent = nullptr);

private:
    QWidget* shortcutGroup(const QString& title, const std::vector<KeyboardShortcut>& entries);
    void alignActions();
};

}  // namespace orvelo
