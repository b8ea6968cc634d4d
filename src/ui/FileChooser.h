#pragma once

// One file or folder to open, asked of the operator behind a small interface, so that a panel asks
// the same way whether the operator answers a real dialog or a test answers in its place.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace orvelo {

struct FileChooserRequest {
    QString title;
    // The folder the dialog opens in; empty for the dialog's own choice.
    QString startFolder{};
    // Name filters as the dialog shows them ("Images (*.png *.jpg)").
    QStringList nameFilters{};
    // A folder is chosen rather than a file.
    bool folder = false;
    // What the operator is asked to find, shown in the dialog; none when empty.
    QString message{};
};

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // Returns at once; `done` runs later on the main thread, exactly once, with the chosen
    // file's or folder's path, or nothing when the operator cancelled.
    virtual void chooseFileToOpen(const FileChooserRequest& request,
                                  std::function<void(std::optional<QString> path)> done) = 0;
};

// Qt's file dialog over `parent`, opened without blocking: nothing waits for the answer.
class DialogFileChooser final : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* parent) : parent_(parent) {}
    void chooseFileToOpen(const FileChooserRequest& request,
                          std::function<void(std::optional<QString> path)> done) override;

private:
    QWidget* parent_;
};

}  // namespace orvelo
