// The file cipher of the state file: a DES-based block transform in CBC mode with a length marker.
#pragma once

#include <cstdint>

namespace gw::storage {

// Enciphers `length` bytes of `in` under the 8-byte `key` into `out`.
//
// Each 8-byte block x is transformed as Q(DES_K(Q(x))), where DES_K is the standard block cipher and
// Q swaps the four 2-bit groups inside every byte end for end. Blocks are chained (CBC, all-zero
// initial block); byte 7 of the last block holds the count of text bytes in it (1 to 7), or 0 in an
// extra block of filler added when `length` is a multiple of 8 (also when it is 0). Filler bytes
// are always defined: pseudo-random in the first or the extra block, the previous ciphertext bytes
// in a later partial block.
//
// Returns N = length - length % 8 + 8, the ciphertext size. When `capacity` is below N nothing is
// written and N is still returned (a size query). Returns 0 and writes nothing when `length` is
// negative or so large that N would not fit in an int; 0 is never a valid ciphertext size.
int DesEncipher(const std::uint8_t* in, int length, std::uint8_t* out, int capacity,
                const std::uint8_t key[8]);

// Deciphers the whole 8-byte blocks of `in` (`length` bytes; 1 to 7 bytes after the last whole
// block are ignored) under the 8-byte `key` into `out`.
//
// Returns the plaintext length full - 8 + m, where full = length - length % 8 and m is byte 7 of the
// last deciphered block read as a signed 8-bit number. In a valid ciphertext m is 0 to 7, so the
// result lies in [full - 8, full - 1]; any other result means a damaged or foreign text and the
// caller must reject it. Returns 0 when length < 8 (nothing written). When `capacity` is below full
// (or not positive) nothing is written and full is returned.
int DesDecipher(const std::uint8_t* in, int length, std::uint8_t* out, int capacity,
                const std::uint8_t key[8]);

// One block of the standard cipher (no byte permutation, no chaining): enciphers, or deciphers when
// `decipher` is true, the 8 bytes of `in` into `out` under `key` (bit 1 is the top bit of key byte 0;
// the low bit of every key byte is parity and unused). `in` and `out` may be the same buffer.
void DesStandardBlock(const std::uint8_t key[8], const std::uint8_t in[8], std::uint8_t out[8],
                      bool decipher);

// The byte permutation Q: the four 2-bit groups of `b` change places end for end, each keeping its
// own bit order. Q is its own inverse.
constexpr std::uint8_t DesQ(std::uint8_t b) {
    return static_cast<std::uint8_t>(((b & 0x03) << 6) | ((b & 0x0C) << 2) | ((b & 0x30) >> 2) |
                                     ((b & 0xC0) >> 6));
}

}  // namespace gw::storage
