/*
 * Copies clip information and playback state field by field into C records that are returned by
 * value. Each record starts zeroed, and its text is copied into arrays inside the record, so no
 * text pointer leads back to the engine's strings.
 */
#include "engine/api/CRecordConversion.h"

namespace orvelo::engine {

CVideoFileInfo convertFileInfo(const VideoFileInfo& info) {
    CVideoFileInfo record = zeroedRecord<CVideoFileInfo>();
    // The limit is the size of the destination array, taken with sizeof; this works only while the
    // field is an array and not a pointer.
    copyTruncated(info.filename, record.filename, sizeof record.filename);
    // These three labels go through the sanitising copy, while the file name and version text are
    // only cut to length.
    copySanitizedLabel(info.format, record.format, sizeof record.format);
    copySanitizedLabel(info.containerFormat, record.containerFormat, sizeof record.containerFormat);
    copySanitizedLabel(info.pixelFormat, record.pixelFormat, sizeof record.pixelFormat);
    record.width = info.width;
    record.height = info.height;
    record.duration = info.duration;
    record.frameRate = info.frameRate;
    record.totalFrames = info.totalFrames;
    record.hasAudio = info.hasAudio;
    record.audioChannels = info.audioChannels;
    record.audioSampleRate = double(info.audioSampleRate);
    copyTruncated(info.fileInfoVersion, record.fileInfoVersion, sizeof record.fileInfoVersion);
    record.startFrame = info.startFrame;
    record.dropFrame = info.dropFrame;
    record.hasAlpha = info.hasAlpha;
    return record;
}

CPlaybackState convertPlaybackState(const PlaybackState& state) {
    CPlaybackState record = zeroedRecord<CPlaybackState>();
    record.isPlaying = state.isPlaying;
    record.isPaused = state.isPaused;
    record.sourceNotResponding = state.sourceNotResponding;
    record.currentFrame = state.currentFrame;
    record.currentTime = state.currentTime;
    record.remainingTime = state.remainingTime;
    copyTruncated(state.timecode, record.timecode, sizeof record.timecode);
    return record;
}

}  // namespace orvelo::engine
