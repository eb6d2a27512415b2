// Hexadecimal digits of the text outputs (capitals): sixteen at once in a
// vector register where the processor has SSE2 (every x86-64 has), else
// two per table lookup, copied as one 16-bit move.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "state/vector_code.h"

namespace velmot {

// The two digits of every byte value, the high nibble's first.
struct HexPairs {
    char digits[256][2];
    constexpr HexPairs() : digits() {
        constexpr char HEX_DIGITS[17] = "0123456789ABCDEF";
        for (int b = 0; b < 256; ++b) {
            digits[b][0] = HEX_DIGITS[b >> 4];
            digits[b][1] = HEX_DIGITS[b & 15];
        }
    }
};
inline constexpr HexPairs HEX_PAIRS;

// Writes the two digits of b at o and returns o + 2.
inline char* PUT_HEX_BYTE(char* o, uint8_t b) {
    std::memcpy(o, HEX_PAIRS.digits[b], 2);
    return o + 2;
}

#if VELMOT_SSE2
// The digits of the bytes in the low half of x, two for each, the high
// nibble's first: every nibble into a byte of its own, then '0' added, and
// 7 more for the letters.
inline __m128i hex_digits_sse2(__m128i x) {
    const __m128i low_nibbles = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi16(x, 4), low_nibbles);
    const __m128i low = _mm_and_si128(x, low_nibbles);
    const __m128i nibbles = _mm_unpacklo_epi8(high, low);
    const __m128i letters = _mm_and_si128(_mm_cmpgt_epi8(nibbles, _mm_set1_epi8(9)), _mm_set1_epi8(7));
    return _mm_add_epi8(_mm_add_epi8(nibbles, _mm_set1_epi8('0')), letters);
}
#endif

// Writes the sixteen digits of the eight bytes at p, in their order, at o
// and returns o + 16.
inline char* PUT_HEX_BYTES_8(char* o, const uint8_t* p) {
#if VELMOT_SSE2
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     hex_digits_sse2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
#else
    for (int k = 0; k < 8; ++k) std::memcpy(o + 2 * k, HEX_PAIRS.digits[p[k]], 2);
#endif
    return o + 16;
}

// Writes the eight digits of w, the most significant first, at o and
// returns o + 8.
inline char* PUT_HEX_WORD(char* o, uint32_t w) {
#if VELMOT_SSE2
    // Its bytes, the most significant first (x86 is little-endian).
    const __m128i x = _mm_cvtsi32_si128(static_cast<int>(__builtin_bswap32(w)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), hex_digits_sse2(x));
    return o + 8;
#endif
    std::memcpy(o, HEX_PAIRS.digits[w >> 24], 2);
    std::memcpy(o + 2, HEX_PAIRS.digits[(w >> 16) & 255], 2);
    std::memcpy(o + 4, HEX_PAIRS.digits[(w >> 8) & 255], 2);
    std::memcpy(o + 6, HEX_PAIRS.digits[w & 255], 2);
    return o + 8;
}

// Writes the digits of the two 32-bit words at p (each the least
// significant byte first) at d: the first word's eight, the most
// significant first, then the second word's.
inline void HEX_WORDS_2(char* d, const uint8_t* p) {
#if VELMOT_SSE2
    uint64_t x;
    std::memcpy(&x, p, 8);  // x86 is little-endian
    // Each word's bytes, the most significant first: b3 b2 b1 b0 b7 b6 b5 b4.
    x = std::rotl(__builtin_bswap64(x), 32);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                     hex_digits_sse2(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&x))));
#else
    for (int k = 0; k < 4; ++k) {
        std::memcpy(d + 2 * k, HEX_PAIRS.digits[p[3 - k]], 2);
        std::memcpy(d + 8 + 2 * k, HEX_PAIRS.digits[p[7 - k]], 2);
    }
#endif
}

// Writes the two lines of hex text of the two 32-bit words at p, each its
// eight digits and a line end, and returns o + 20.
inline char* PUT_HEX_LINES_2(char* o, const uint8_t* p) {
    char d[16];
    HEX_WORDS_2(d, p);
    std::memcpy(o, d, 8);
    std::memcpy(o + 8, "\r\n", 2);
    std::memcpy(o + 10, d + 8, 8);
    std::memcpy(o + 18, "\r\n", 2);
    return o + 20;
}

// The four bytes at p as one 32-bit value: the first the least significant.
inline uint32_t LOAD_LE32(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap32(w);
    return w;
}

// Writes the digits of the n bytes at p, eight bytes at a time while eight
// are left, and returns o + 2n; sum: the sum of the bytes.
inline char* PUT_HEX_BYTES_SUM(char* o, const uint8_t* p, std::size_t n, uint32_t& sum) {
    std::size_t k = 0;
#if VELMOT_SSE2
    __m128i sums = _mm_setzero_si128();
    for (; k + 8 <= n; k += 8) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * k), hex_digits_sse2(x));
        sums = _mm_add_epi64(sums, _mm_sad_epu8(x, _mm_setzero_si128()));
    }
    sum += static_cast<uint32_t>(_mm_cvtsi128_si32(sums));
#endif
    char* q = o + 2 * k;
    for (const uint8_t* b = p + k; b < p + n; ++b) {
        std::memcpy(q, HEX_PAIRS.digits[*b], 2);
        q += 2;
        sum += *b;
    }
    return q;
}

// Writes the n bytes at p as hex digits at o and returns o + 2n.
inline char* PUT_HEX_BYTES(char* o, const uint8_t* p, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) std::memcpy(o + 2 * k, HEX_PAIRS.digits[p[k]], 2);
    return o + 2 * n;
}

}  // namespace velmot
