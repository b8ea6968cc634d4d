/*
 * Formats in two passes, the first to measure and the second to write; a formatting error gives an
 * empty string.
 */
#include "engine/TextFormat.h"

#include <cstdarg>
#include <cstdio>

namespace orvelo::engine {

std::string formatText(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    va_list measuring;
    // Measuring uses up its argument list, so the writing pass needs its own.
    va_copy(measuring, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    std::string text;
    if (length > 0) {
        text.resize(size_t(length));
        std::vsnprintf(text.data(), text.size() + 1, format, arguments);
    }
    va_end(arguments);
    return text;
}

}  // namespace orvelo::engine
