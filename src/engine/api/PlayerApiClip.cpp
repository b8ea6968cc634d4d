// The C interface: creating and destroying a player, clip loading and clip information.

#include <new>

#include "engine/api/CRecordConversion.h"
#include "engine/api/PlayerApiSupport.h"
#include "engine/media/FrameGrab.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/StillDecoder.h"
#include "log/Log.h"

using namespace orvelo::engine;

extern "C" {

// No exception may cross into a C caller, so a failed allocation or a throwing constructor is
// reported as null.
orvelo_player* player_create(void) {
    try {
        return handleFor(new VideoFilePlayer());
    } catch (...) {
        return nullptr;
    }
}

// Deleting a null player does nothing. The handle must not be used again afterwards, nor destroyed
// a second time.
void player_destroy(orvelo_player* player) { delete playerFrom(player); }

// A missing path loads nothing; a missing linked audio means none.
bool player_load_video_file(orvelo_player* handle, const char* path) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && path != nullptr && player->loadVideoFile(path);
}

bool player_load_media(orvelo_player* handle, const char* path, const char* linkedAudio, double stillDuration) {
    VideoFilePlayer* player = playerFrom(handle);
    // The tests run left to right, so the engine is reached only with both a player and a path;
    // false therefore covers a missing argument as well as a failed load.
    return player != nullptr && path != nullptr &&
           player->loadMediaFile(path, optionalText(linkedAudio), stillDuration);
}

bool player_preload_and_show_first_frame(orvelo_player* handle, const char* path, int64_t startFrame) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && path != nullptr && player->preloadAndShowFirstFrame(path, startFrame);
}

bool player_await_first_frame(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->awaitFirstFrame();
}

void player_land_next_parked_frame_after(orvelo_player* handle, int64_t agreedNs) {
    if (VideoFilePlayer* player = playerFrom(handle)) player->landNextParkedFrameAfter(agreedNs);
}

bool player_preload_show_media(orvelo_player* handle, const char* path, const char* linkedAudio, int64_t startFrame,
                               double stillDuration) {
    VideoFilePlayer* player = playerFrom(handle);
    // The order of the last two arguments changes here: the C call takes the start frame before
    // the still duration, the engine takes it after.
    return player != nullptr && path != nullptr &&
           player->preloadAndShowMedia(path, optionalText(linkedAudio), stillDuration, startFrame);
}

bool player_unload_file(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->unloadFile();
}

const char* player_get_last_load_error(orvelo_player* handle) {
    // The string belongs to the calling thread and outlives the call, so the returned pointer is
    // not the caller's to free. A later call on the same thread may overwrite the text, even when
    // it asks about another player.
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getLastLoadError()) : nullptr;
}

bool player_sync_current_file_info(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr && player->syncCurrentFileInfo();
}

CVideoFileInfo player_get_file_info(orvelo_player* handle) {
    VideoFilePlayer* player = playerFrom(handle);
    // Without a player the record is all zero, so its width, height and frame count read as 0.
    return player != nullptr ? convertFileInfo(player->getFileInfo()) : zeroedRecord<CVideoFileInfo>();
}

const char* player_get_current_file_path(orvelo_player* handle) {
    // Separate from the string used for load errors, so asking for one text does not disturb the
    // other.
    thread_local std::string copy;
    VideoFilePlayer* player = playerFrom(handle);
    return player != nullptr ? returnedText(copy, player->getCurrentFilePath()) : nullptr;
}

CVideoFileInfo extract_file_metadata(const char* path) {
    return path != nullptr ? convertFileInfo(extractFileMetadata(path)) : zeroedRecord<CVideoFileInfo>();
}

// Returns the record together with a text about what went wrong. A missing path gives a zeroed
// record and a fixed message; otherwise the text is whatever extractFileMetadata left in it, and
// it is copied out in either case.
CVideoFileInfo extract_file_metadata_checked(const char* path, char* problem, size_t problem_size) {
    std::string found;
    const CVideoFileInfo record =
        path != nullptr ? convertFileInfo(extractFileMetadata(path, &found)) : zeroedRecord<CVideoFileInfo>();
    if (path == nullptr) found = "No file was given to read.";
    copyWholeCharacters(found, problem, problem_size);
    return record;
}

void check_still_image_header(const char* path, int32_t* width, int32_t* height, char* problem, size_t problem_size) {
    // Declared outside the try so that the outputs below are written on every path, including
    // after an exception.
    StillHeader header;
    try {
        if (path != nullptr)
            header = readStillHeader(path);
        else
            header.error = "No file was given to read.";
    } catch (...) {
        // Drops anything filled in before the throw, so the caller gets the values of a default
        // header and not a half-read one.
        header = {};
    }
    // Either size pointer may be null when the caller wants only the other value or the problem
    // text.
    if (width != nullptr) *width = header.width;
    if (height != nullptr) *height = header.height;
    copyWholeCharacters(header.error, problem, problem_size);
}

orvelo_pixel_buffer* player_grab_frame(const char* path, double seconds, int32_t max_width, int32_t max_height) {
    // A missing path returns null without a log line; the warning below is kept for a path that
    // was tried and gave no picture.
    if (path == nullptr) return nullptr;
    try {
        std::string error;
        RetainedPixelBuffer picture = grabFrameBGRA(path, seconds, max_width, max_height, error);
        if (!picture) orvelo::log::warning("THUMBNAIL", std::string("No picture from ") + path + ": " + error);
        // Detaching ends the local wrapper's hold without releasing the picture, so the reference
        // passes to the caller, who has to release it.
        return handleFor(picture.detach());
    } catch (...) {
        // Covers the whole grab, including the building of the log text; an exception ends in null
        // without a warning.
        return nullptr;
    }
}

}  // extern "C"
