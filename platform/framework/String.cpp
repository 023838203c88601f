/*
 * Formats in two passes of vsnprintf: the first measures, the second writes.
 */
#include "platform/framework/String.h"

#include <cstdio>
#include <vector>

void CString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // A va_list is used up by one pass, so the measuring pass gets a copy.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length < 0) {
        va_end(args);
        m_text.clear();
        return;
    }
    // Built apart from m_text, so an argument may point into this very string.
    std::vector<char> buffer(std::size_t(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    m_text.assign(buffer.data(), std::size_t(length));
}
