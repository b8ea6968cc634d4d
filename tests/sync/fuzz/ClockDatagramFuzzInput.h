#pragma once

// The clock channel's receive handling fed with hostile datagrams, on both sides: the first
// input byte chooses whether a secret is set and whether the Backup's clock is healthy; the
// rest is the datagram, heard as it stands and again with a good tag appended, so that the
// fields behind the tag are reached. Aborts when a property of the handling breaks.

#include <cstddef>
#include <span>

void exerciseClockDatagram(std::span<const std::byte> input);
