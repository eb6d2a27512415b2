// Whether the vector code paths are compiled: SSE2 where the processor has it
// (every x86-64 has), unless the build asks for the portable code everywhere
// (VELMOT_PORTABLE, the code that other processors run). Every vector path
// has a portable twin that gives the same result.
#pragma once

#if defined(__SSE2__) && !defined(VELMOT_PORTABLE)
#define VELMOT_SSE2 1
#include <emmintrin.h>
#else
#define VELMOT_SSE2 0
#endif
