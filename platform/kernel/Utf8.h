#pragma once
// UTF-8 as every layer reads it, by the table of well-formed byte sequences: a lead byte
// gives the length of its character and the range its second byte must lie in, which rules
// out overlong forms, surrogates and anything past U+10FFFF.

#include <cstddef>
#include <string_view>

namespace platform::utf8 {

constexpr bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes in the character a byte starts: 1 for ASCII, 2 to 4 for a lead byte, 0 for a byte
// that starts none (a continuation byte, C0, C1, F5 to FF).
constexpr int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

struct Decoded {
    char32_t m_code = 0; // 0 when not valid
    // Bytes taken: the whole character; for an ill-formed start, the longest beginning of a
    // well-formed sequence there, at least one byte.
    std::size_t m_size = 0;
    bool m_valid = false;
};

// The character at the start of a non-empty text.
constexpr Decoded DecodeFirst(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    const int length = SequenceLength(lead);
    if (length == 0)
        return {0, 1, false};
    if (length == 1)
        return {lead, 1, true};
    char32_t code = lead & (0x7F >> length);
    unsigned low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;  // no overlong forms
    unsigned high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF; // no surrogates, nothing past U+10FFFF
    std::size_t size = 1;
    for (; size < std::size_t(length) && size < text.size(); ++size) {
        const auto next = static_cast<unsigned char>(text[size]);
        if (next < low || next > high)
            break;
        code = (code << 6) | (next & 0x3F);
        low = 0x80;
        high = 0xBF;
    }
    if (size < std::size_t(length))
        return {0, size, false};
    return {code, size, true};
}

} // namespace platform::utf8
