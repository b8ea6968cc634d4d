#include "player/EngineMetadataProbe.h"

#include "engine/player_api.h"
#include "model/VideoFileInfo.h"
#include "player/VideoFileInfoRecord.h"

#include <QFile>

namespace orvelo {

void installEngineMetadataProbe() {
    setMetadataProbe([](const QString& path) {
        return videoFileInfoFrom(extract_file_metadata(QFile::encodeName(path).constData()));
    });
}

}  // namespace orvelo
