#pragma once

// The dialogs of the project commands, behind one presenter so that tests answer them:
// the open panel and the save-changes question before New or Open (both shown without
// blocking), and the quit alert with its save panel, which are modal because the quit
// waits for their answer.

#include "model/ProjectManager.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace orvelo {

enum class QuitChoice { saveAndQuit, quitWithoutSaving, cancel };
enum class SaveChangesChoice { save, dontSave, cancel };

class ProjectDialogPresenter {
public:
    virtual ~ProjectDialogPresenter() = default;
    // Answers once with the chosen project file, or nothing when dismissed.
    virtual void chooseProjectToOpen(std::function<void(std::optional<QString> path)> done) = 0;
    // Before another project replaces a modified one: "Save" first (the default), then
    // "Don't Save", then "Cancel". Answers once; a dismissed question is "Cancel".
    virtual void askToSaveChanges(const QString& message, const QString& informativeText,
                                  std::function<void(SaveChangesChoice choice)> done) = 0;
    // "Save and Quit" first (the default), then "Quit Without Saving", then "Cancel".
    virtual QuitChoice askToSaveBeforeQuit(const QString& message, const QString& informativeText) = 0;
    // The save panel of "Save and Quit": the chosen file, or nothing when dismissed.
    virtual std::optional<QString> chooseQuitSaveLocation(const ProjectSavePanelRequest& request) = 0;
};

// Qt's own file dialogs and message box over the main window.
class FileDialogPresenter final : public ProjectDialogPresenter {
public:
    explicit FileDialogPresenter(QWidget* parent) : parent_(parent) {}

    void chooseProjectToOpen(std::function<void(std::optional<QString> path)> done) override;
    void askToSaveChanges(const QString& message, const QString& informativeText,
                          std::function<void(SaveChangesChoice choice)> done) override;
    QuitChoice askToSaveBeforeQuit(const QString& message, const QString& informativeText) override;
    std::optional<QString> chooseQuitSaveLocation(const ProjectSavePanelRequest& request) override;

private:
    QWidget* parent_;
};

}  // namespace orvelo
