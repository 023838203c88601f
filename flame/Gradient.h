#pragma once
// The gradient: the colours a flame pixel passes through as it cools, entry 0 the hottest.

#include "platform/kernel/Types.h"

// The colour at step index of count evenly spaced steps from one colour to another,
// each channel computed in double precision and truncated.
COLORREF LerpColor(const COLORREF& from, const COLORREF& to, std::uint32_t index, std::uint32_t count);

class CGradient {
public:
    CGradient() = default;
    ~CGradient();
    CGradient(const CGradient&) = delete;
    CGradient& operator=(const CGradient&) = delete;

    // Two straight segments: hot to cold over the first split entries, then cold to back.
    // A count that cannot be allocated leaves the gradient without entries.
    void Build(COLORREF hotColor, COLORREF coldColor, COLORREF backColor, std::int32_t count, std::int32_t split);

    COLORREF* m_colors = nullptr;
    std::int32_t m_count = 0;

private:
    void Free();
};
