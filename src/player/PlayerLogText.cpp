/*
 * Formats in two passes over the arguments, one to measure and one to write, so text of any length
 * fits.
 */
#include "player/PlayerLogText.h"

#include <cstdarg>
#include <cstdio>

namespace orvelo {

std::string formatLogText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The measuring pass uses up its list, so it works on a copy. A negative length, a formatting
    // error, gives empty text.
    va_list measuring;
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text(length > 0 ? std::size_t(length) : 0, '\0');
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    va_end(arguments);
    return text;
}

}  // namespace orvelo
