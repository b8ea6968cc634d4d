#pragma once

#include "model/ProjectManager.h"

class QWidget;

namespace orvelo {

// The save panel of the project manager as a file dialog: shown without blocking, it
// answers once, with the chosen path or with nothing when cancelled.
ProjectSavePanel projectSaveDialog(QWidget* parent);

}  // namespace orvelo
