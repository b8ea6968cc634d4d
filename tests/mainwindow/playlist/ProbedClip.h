#pragma once

// A row for a real clip made by ffmpeg, read by the engine's own probe as the application
// does, and readable failure messages for texts.

#include "TestMedia.h"
#include "model/PlaylistItem.h"
#include "player/EngineMetadataProbe.h"

#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace orvelo::test {

inline PlaylistItem probedClip(const engine::test::MediaRecipe& recipe) {
    installEngineMetadataProbe();
    return PlaylistItem(QUrl::fromLocalFile(QString::fromStdString(engine::test::testMediaPath(recipe))));
}

}  // namespace orvelo::test
