/*
 * Owns one descriptor and closes it at most once: close() stores -1 first, so the destructor then
 * returns early.
 */
#include "core/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace orvelo {

FileDescriptor::~FileDescriptor() {
    if (descriptor_ < 0) return;
    const int code = errno;
    ::close(descriptor_);
    errno = code;
}

bool FileDescriptor::close() { return ::close(std::exchange(descriptor_, -1)) == 0; }

}  // namespace orvelo
