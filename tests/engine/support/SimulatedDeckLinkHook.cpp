/*
 * Loads a simulated DeckLink library at run time and reads its records through functions looked up
 * by name. The methods call those pointers directly, so the library and its symbols must have been
 * found first. Records are fetched in two calls: one with a null buffer to learn the size, one to
 * fill storage of that size.
 */
#include "SimulatedDeckLinkHook.h"

#include <dlfcn.h>

#include <cstring>
#include <sstream>

#include "FrameBand.h"
#include "devices/decklink/simulated/SimulatedFrameChecksum.h"

namespace orvelo::engine::test {

namespace {

template <typename Function>
Function find(void* library, const char* name) {
    // dlsym returns an untyped address, so the type given at the call must match the library's
    // function; nothing checks it.
    return library != nullptr ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// Picks one readFrameBand overload and gives it a plain function address that can be handed to the
// library.
int64_t readBand(const uint8_t* pixels, uint32_t pixelFormat, int width, int height, size_t rowBytes) {
    return readFrameBand(pixels, pixelFormat, width, height, rowBytes);
}

}  // namespace

uint64_t simulatedFrameChecksum(const uint8_t* bytes, size_t count) {
    return devices::decklink::simulated::frameChecksum(bytes, count);
}

// library_ has to be declared before the function pointers, since members are initialised in
// declaration order and each lookup uses it. With RTLD_NOW an unresolved function makes the load
// fail here, not at a later call.
SimulatedDeckLinkHook::SimulatedDeckLinkHook(const char* path)
    : library_(dlopen(path, RTLD_NOW | RTLD_LOCAL)),
      reset_(find<decltype(reset_)>(library_, "OrveloSimulatedDeckLinkReset")),
      setReader_(find<decltype(setReader_)>(library_, "OrveloSimulatedDeckLinkSetFrameNumberReader")),
      frames_(find<decltype(frames_)>(library_, "OrveloSimulatedDeckLinkFrames")),
      audio_(find<decltype(audio_)>(library_, "OrveloSimulatedDeckLinkAudioBlocks")),
      events_(find<decltype(events_)>(library_, "OrveloSimulatedDeckLinkEvents")),
      framesHeld_(find<decltype(framesHeld_)>(library_, "OrveloSimulatedDeckLinkFramesHeld")),
      holdCompletions_(find<decltype(holdCompletions_)>(library_, "OrveloSimulatedDeckLinkHoldCompletions")),
      liveObjects_(find<decltype(liveObjects_)>(library_, "OrveloSimulatedDeckLinkLiveObjects")) {}

SimulatedDeckLinkHook::~SimulatedDeckLinkHook() {
    // The looked-up pointers lead into the library and must not be called after this.
    if (library_ != nullptr) dlclose(library_);
}

void SimulatedDeckLinkHook::readFrameBands() const { setReader_(readBand); }

std::vector<OrveloSimDeckLinkFrame> SimulatedDeckLinkHook::frames(int32_t device) const {
    std::vector<OrveloSimDeckLinkFrame> records(frames_(device, nullptr, 0));
    // The count can change between the two calls: if 5 were announced, a second answer of 7 keeps
    // 5 and one of 3 shrinks the list to 3.
    records.resize(std::min(records.size(), frames_(device, records.data(), records.size())));
    return records;
}

std::vector<OrveloSimDeckLinkAudioBlock> SimulatedDeckLinkHook::audioBlocks(int32_t device) const {
    std::vector<OrveloSimDeckLinkAudioBlock> records(audio_(device, nullptr, 0));
    records.resize(std::min(records.size(), audio_(device, records.data(), records.size())));
    return records;
}

std::vector<std::string> SimulatedDeckLinkHook::events(int32_t device) const {
    std::string text(events_(device, nullptr, 0), '\0');
    events_(device, text.data(), text.size());
    std::vector<std::string> lines;
    // c_str() ends the text at its first zero byte, so unused buffer space does not end up in the
    // last line.
    std::istringstream stream(text.c_str());
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

}  // namespace orvelo::engine::test
