/*
 * Registers two callbacks that pass a path to the engine and turn its answer, with any problem
 * text, into the model's types.
 */
#include "player/EngineMetadataProbe.h"

#include "engine/player_api.h"
#include "model/VideoFileInfo.h"
#include "player/VideoFileInfoRecord.h"

#include <QFile>

#include <array>
#include <cstddef>

namespace orvelo {

namespace {
// Room for the engine's longest explanation around a file name of 255 bytes.
constexpr std::size_t kProblemCapacity = 1024;
}  // namespace

void installEngineMetadataProbe() {
    setMetadataProbe([](const QString& path) {
        std::array<char, kProblemCapacity> problem{};
        // The encoded path is a temporary that lives until the whole expression ends, so the
        // engine's pointer stays valid during the call.
        VideoFileInfo info = videoFileInfoFrom(
            extract_file_metadata_checked(QFile::encodeName(path).constData(), problem.data(), problem.size()));
        // Set after the conversion, which replaces info as a whole; the zero-filled buffer reads
        // as empty if nothing was written.
        info.problem = QString::fromUtf8(problem.data());
        return info;
    });
    setStillImageCheck([](const QString& path) {
        std::array<char, kProblemCapacity> problem{};
        StillImageHeader header;
        check_still_image_header(QFile::encodeName(path).constData(), &header.width, &header.height, problem.data(),
                                 problem.size());
        header.problem = QString::fromUtf8(problem.data());
        return header;
    });
}

}  // namespace orvelo
