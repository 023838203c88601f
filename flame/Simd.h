#pragma once
// Whether the x86 vector code is built: on x86 with SSE2 only, and not when PYRELUX_NO_SIMD
// asks for the portable code alone. The AVX2 code is built beside it with per-function
// targets and chosen at run time, so the build itself needs no AVX2.

#if !defined(PYRELUX_NO_SIMD) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define PYRELUX_X86_SIMD 1
#else
#define PYRELUX_X86_SIMD 0
#endif
