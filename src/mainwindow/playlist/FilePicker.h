#pragma once

// The add-files picker behind a small interface, so the column asks for files the same way
// whether the operator answers a real dialog or a test answers in its place.

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <variant>

namespace orvelo {

struct FilePickerRequest {
    QString message;
    // Name filters as the dialog shows them ("Media files (*.mov *.mp4 …)").
    QStringList nameFilters;
};

// The chosen files, or why the picker could not give any. Cancelling answers an empty list.
struct FilePickerError {
    QString description;
};
using FilePickerResult = std::variant<QList<QUrl>, FilePickerError>;

class FilePicker {
public:
    virtual ~FilePicker() = default;
    // Returns at once; done runs later on the main thread, exactly once.
    virtual void pickFiles(const FilePickerRequest& request, std::function<void(FilePickerResult)> done) = 0;
};

// A free-standing file dialog: files only, several at once. It has no parent window, so
// open() blocks no window of the application and nothing waits for it.
class DialogFilePicker final : public FilePicker {
public:
    void pickFiles(const FilePickerRequest& request, std::function<void(FilePickerResult)> done) override;
};

}  // namespace orvelo
