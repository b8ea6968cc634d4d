/*
 * Maps a message's variant position to its name on the wire and back out by number. The table and
 * the Payload variant are tied by position alone: index 5 is ProjectPush and "project", index 22
 * is PairWait and "pairWait". A new alternative therefore needs its name at the same place, since
 * a swapped pair would still compile and mislabel both cases.
 */
#include "sync/model/SyncMessage.h"

#include <array>

namespace orvelo {

namespace {

constexpr std::array<const char*, SyncMessage::kCaseCount> kCaseNames{"hello",         "heartbeat",
                                                                      "pairRequest",   "pairResponse",
                                                                      "pairConfirm",   "project",
                                                                      "projectAck",    "relay",
                                                                      "playReady",     "playFire",
                                                                      "frameMark",     "mediaManifest",
                                                                      "mediaNeed",     "checkUpdates",
                                                                      "verifyMedia",   "verifyMediaResult",
                                                                      "mediaMissing",  "mediaApprove",
                                                                      "mirrorControl", "unpair",
                                                                      "mediaResolved", "applyOutputSettings",
                                                                      "pairWait"};

}  // namespace

// Checked access: an index of kCaseCount or more throws std::out_of_range.
const char* caseNameAt(std::size_t index) { return kCaseNames.at(index); }

const char* caseName(const SyncMessage& message) { return kCaseNames[message.payload.index()]; }

}  // namespace orvelo
