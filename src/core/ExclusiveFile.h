#pragma once

// A new file made under the first free name of a series, never over an earlier one: a name
// taken by anything, a symbolic link included, is passed by and never followed.

#include <QString>

#include <sys/types.h>

#include <functional>

namespace orvelo {

// Opens candidate(1), candidate(2), … up to candidate(attempts), each created exclusively with
// `openFlags` (close-on-exec added) and `mode`. Returns the descriptor and puts the name made
// in `name`; -1 with errno set when a name could not be made for another reason than being
// taken (`name` is then that name), or EEXIST when every name was taken.
int createFirstFreeFile(const std::function<QString(int number)>& candidate, int openFlags, mode_t mode, int attempts,
                        QString* name);

// Gives `unnamedFd`, a file opened with O_TMPFILE, the first free name of the series, as
// createFirstFreeFile chooses it. True once named; false with errno and `name` as there.
bool nameFirstFreeFile(int unnamedFd, const std::function<QString(int number)>& candidate, int attempts, QString* name);

}  // namespace orvelo
