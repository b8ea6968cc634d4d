#pragma once

// The project dialogs as a test answers them: each records what it was asked and answers
// as told.

#include "mainwindow/window/ProjectDialogs.h"

#include <QStringList>

#include <optional>

namespace orvelo::test {

class AnsweringProjectDialogs final : public ProjectDialogPresenter {
public:
    void chooseProjectToOpen(std::function<void(std::optional<QString>)> done) override {
        ++openRequests;
        done(openAnswer);
    }
    void askToSaveChanges(const QString& message, const QString& informativeText,
                          std::function<void(SaveChangesChoice)> done) override {
        saveChangesQuestions << message + QLatin1Char('|') + informativeText;
        if (holdSaveChangesAnswer)
            heldSaveChangesAnswer = std::move(done);
        else
            done(saveChangesAnswer);
    }
    QuitChoice askToSaveBeforeQuit(const QString& message, const QString& informativeText) override {
        quitAlerts << message + QLatin1Char('|') + informativeText;
        return quitAnswer;
    }
    std::optional<QString> chooseQuitSaveLocation(const ProjectSavePanelRequest& request) override {
        quitSaveRequests << request.title + QLatin1Char('|') + request.proposedFileName;
        return quitSaveAnswer;
    }

    // The save panel of Save and Save As, for the project manager.
    ProjectSavePanel savePanel() {
        return [this](const ProjectSavePanelRequest& request, std::function<void(std::optional<QString>)> done) {
            savePanelRequests << request.proposedFileName;
            done(savePanelAnswer);
        };
    }

    std::optional<QString> openAnswer;
    int openRequests = 0;
    // "Don't Save" unless told: the answer that lets New and Open go ahead.
    SaveChangesChoice saveChangesAnswer = SaveChangesChoice::dontSave;
    QStringList saveChangesQuestions;
    // Held, the question stays open until the test answers through the kept reply.
    bool holdSaveChangesAnswer = false;
    std::function<void(SaveChangesChoice)> heldSaveChangesAnswer;
    QuitChoice quitAnswer = QuitChoice::cancel;
    QStringList quitAlerts;
    std::optional<QString> quitSaveAnswer;
    QStringList quitSaveRequests;
    std::optional<QString> savePanelAnswer;
    QStringList savePanelRequests;
};

}  // namespace orvelo::test
