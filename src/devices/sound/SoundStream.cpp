/*
 * Runs one RtAudio stream in one direction and passes its buffers to a plain callback. open()
 * resolves the device, creates the RtAudio object and opens the stream, start() sets it going, and
 * close() tears it down. RtAudio's exceptions stop here: open() and start() turn them into a
 * status code plus errorText_ by way of fail(), while close() swallows them.
 */
#include "devices/sound/SoundStream.h"

namespace orvelo::devices::sound {
namespace {

const char* directionWord(SoundDirection direction) { return direction == SoundDirection::output ? "output" : "input"; }

}  // namespace

SoundStream::~SoundStream() { close(); }

int SoundStream::open(const SoundStreamRequest& request, Buffer buffer, void* context) {
    // The old stream must end before the fields below are overwritten, since its thread still
    // reads direction_, buffer_ and context_ in onBuffer().
    close();
    errorText_.clear();
    std::optional<SoundDeviceAddress> address;
    if (!request.deviceUid.empty()) {
        // Looked up anew on each open, because the index in the address holds only until the
        // devices change.
        const std::optional<SoundDevice> device = findSoundDevice(request.deviceUid, request.direction);
        if (!device)
            return fail(RtAudioError::INVALID_DEVICE, "no sound device '" + request.deviceUid + "' with " +
                                                          directionWord(request.direction) +
                                                          " channels is connected; choose another in the settings");
        address = device->address;
    }
    // Set before the back end's thread exists, which reads them from then on.
    direction_ = request.direction;
    buffer_ = buffer;
    context_ = context;
    try {
        // Without a device named, the first back end that has devices, and its default.
        audio_ = std::make_unique<RtAudio>(address ? address->api : RtAudio::UNSPECIFIED);
        audio_->showWarnings(false);
        if (audio_->getDeviceCount() == 0) {
            audio_.reset();
            return fail(RtAudioError::NO_DEVICES_FOUND, "no sound device is connected");
        }
        const bool output = request.direction == SoundDirection::output;
        RtAudio::StreamParameters parameters;
        parameters.deviceId =
            address ? address->index : (output ? audio_->getDefaultOutputDevice() : audio_->getDefaultInputDevice());
        parameters.nChannels = request.channels;
        parameters.firstChannel = 0;
        RtAudio::StreamOptions options;
        options.numberOfBuffers = request.bufferCount;
        options.streamName = request.name;
        // RtAudio takes this by pointer and may change it to the size it settled on. The result is
        // not kept, so a callback must go by the frame count it is given.
        unsigned int frames = request.framesPerBuffer;
        // Exactly one of the two parameter sets is passed, which makes the stream one-way.
        audio_->openStream(output ? &parameters : nullptr, output ? nullptr : &parameters, RTAUDIO_FLOAT32,
                           request.sampleRate, &frames, &SoundStream::onBuffer, this, &options, request.onFailure);
        // A return without an exception is not taken as success; the stream must also report
        // itself open.
        if (audio_->isStreamOpen()) return 0;
        audio_.reset();
        return fail(RtAudioError::SYSTEM_ERROR, "the sound system did not open the stream");
    } catch (const RtAudioError& error) {
        audio_.reset();
        return fail(error.getType(), error.getMessage());
    }
}

int SoundStream::start() {
    if (!audio_ || !audio_->isStreamOpen()) return fail(RtAudioError::INVALID_USE, "no sound stream is open");
    try {
        audio_->startStream();
        return 0;
    } catch (const RtAudioError& error) {
        // A failed start keeps audio_, so the stream stays allocated until close(), the next
        // open() or the destructor.
        return fail(error.getType(), error.getMessage());
    }
}

unsigned int SoundStream::sampleRate() const {
    return audio_ && audio_->isStreamOpen() ? audio_->getStreamSampleRate() : 0;
}

void SoundStream::close() {
    if (!audio_) return;
    try {
        // Aborting discards output still queued, where stopping would first play it out.
        if (audio_->isStreamRunning()) audio_->abortStream();
        // Joins the back end's thread: no buffer is handed over after this.
        if (audio_->isStreamOpen()) audio_->closeStream();
    } catch (const RtAudioError&) {
        // Closing a stream the server dropped: nothing is left to release.
    }
    audio_.reset();
}

// Returns the status it was given, so a caller can record the text and return in one statement.
int SoundStream::fail(int status, std::string text) {
    errorText_ = std::move(text);
    return status;
}

int SoundStream::onBuffer(void* output, void* input, unsigned int frames, double, RtAudioStreamStatus, void* self) {
    auto* stream = static_cast<SoundStream*>(self);
    void* samples = stream->direction_ == SoundDirection::output ? output : input;
    // The stream calls buffer_ without checking it, so open() needs a real function. A missing
    // sample pointer skips the call, and returning 0 keeps the stream running.
    if (samples) stream->buffer_(stream->context_, static_cast<float*>(samples), frames);
    return 0;
}

}  // namespace orvelo::devices::sound
