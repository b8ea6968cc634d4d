#pragma once

/* What the simulated DeckLink library was told, read by tests through plain C functions
   that the library exports beside the vendor's factories (a test finds them with dlsym).
   Nothing of this reaches the DeckLink interfaces. Devices are numbered by their place in
   the configuration file, as the iterator hands them out. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the frame number a test picture carries; -1 when it carries none. */
typedef int64_t (*OrveloSimulatedFrameNumberReader)(const uint8_t* pixels, uint32_t pixelFormat, int width, int height,
                                                    size_t rowBytes);

/* A completion's result before one is reported. */
#define ORVELO_SIM_DECKLINK_PENDING (-1)

/* One video frame handed to ScheduleVideoFrame. */
typedef struct OrveloSimDeckLinkFrame {
    int64_t frameNumber; /* from the reader; -1 without one */
    uint64_t checksum;   /* FNV-1a over rowBytes x height bytes, taken 64 bits at a time */
    int64_t displayTime;
    int64_t duration;
    int64_t timeScale;
    uint32_t pixelFormat;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
    int32_t hasVitc; /* RP188 VITC1 set on the frame */
    int32_t vitc[4]; /* hours, minutes, seconds, frames */
    int32_t vitcDropFrame;
    int32_t hasLtc; /* RP188 LTC set on the frame */
    int32_t ltc[4];
    int32_t ltcDropFrame;
    int32_t result; /* the completion reported: BMDOutputFrameCompletionResult, or PENDING */
} OrveloSimDeckLinkFrame;

/* One block handed to ScheduleAudioSamples. */
typedef struct OrveloSimDeckLinkAudioBlock {
    int64_t streamTime;
    int64_t timeScale;
    uint32_t sampleFrames;
    int32_t silent; /* every sample zero */
} OrveloSimDeckLinkAudioBlock;

/* Forgets everything recorded. */
void OrveloSimulatedDeckLinkReset(void);
void OrveloSimulatedDeckLinkSetFrameNumberReader(OrveloSimulatedFrameNumberReader reader);
/* Copies up to `capacity` records of the device, oldest first; returns how many there are. */
size_t OrveloSimulatedDeckLinkFrames(int32_t device, OrveloSimDeckLinkFrame* out, size_t capacity);
size_t OrveloSimulatedDeckLinkAudioBlocks(int32_t device, OrveloSimDeckLinkAudioBlock* out, size_t capacity);
/* The device's other calls, one line each ("EnableVideoOutput 'Hp50'", "Keyer Enable external"…),
   copied as one text of up to `capacity` bytes with its terminating zero; returns the bytes the
   whole text needs. */
size_t OrveloSimulatedDeckLinkEvents(int32_t device, char* out, size_t capacity);
/* Frames scheduled on the device's output and not yet completed. */
int32_t OrveloSimulatedDeckLinkFramesHeld(int32_t device);
/* A nonzero `hold` keeps the device's completions back, as a device that stops taking frames
   does; zero lets them go again, the frames kept back completed as dropped on its next tick.
   A reset lets them go. */
void OrveloSimulatedDeckLinkHoldCompletions(int32_t device, int32_t hold);

#ifdef __cplusplus
}
#endif
