/*
 * Turns the engine's clip record into the application's value field by field, decoding its
 * character arrays as text on the way, and builds the value for no clip.
 */
#include "player/VideoFileInfoRecord.h"

#include "player/RecordText.h"

namespace orvelo {

VideoFileInfo videoFileInfoFrom(const CVideoFileInfo& record) {
    VideoFileInfo info;
    // The array's size is taken from its type, so a field changed to a pointer would no longer
    // compile.
    info.filename = textFromRecord(record.filename);
    info.format = textFromRecord(record.format);
    info.containerFormat = textFromRecord(record.containerFormat);
    info.pixelFormat = textFromRecord(record.pixelFormat);
    info.width = record.width;
    info.height = record.height;
    info.duration = record.duration;
    info.frameRate = record.frameRate;
    info.totalFrames = record.totalFrames;
    info.hasAudio = record.hasAudio;
    info.audioChannels = record.audioChannels;
    info.audioSampleRate = record.audioSampleRate;
    info.fileInfoVersion = textFromRecord(record.fileInfoVersion);
    info.startFrame = record.startFrame;
    info.dropFrame = record.dropFrame;
    info.hasAlpha = record.hasAlpha;
    return info;
}

VideoFileInfo unloadedVideoFileInfo() {
    VideoFileInfo info;
    // The other fields keep the defaults of VideoFileInfo.
    info.frameRate = 25.0;
    return info;
}

}  // namespace orvelo
