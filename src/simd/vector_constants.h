// The vector operations' constants, in memory: every byte value, and each
// 16-bit value the kernels use, repeated over 64 bytes. A constant the
// compiler builds itself it broadcasts from a general register, and where
// registers run short (eight vector registers in 32-bit code) it spills the
// vector to the stack and builds it again inside the loop; one it knows to
// be in read-only memory it reads from there as an operand instead, and
// stores nothing. The tables are defined out of line, so that the compiler
// cannot fold the loads back into constants.
#pragma once

#include <cstdint>

namespace qnvfw {

struct alignas(64) ByteSplat {
    uint8_t bytes[64];
};

struct ByteSplatTable {
    ByteSplat value[256];
};

extern const ByteSplatTable kByteSplats;

struct alignas(64) WordSplat {
    uint16_t words[32];
};

// Each value is declared with QNVFW_DECLARE_WORD_SPLAT in a header the
// kernels that use it include, and instantiated with
// QNVFW_DEFINE_WORD_SPLAT (and word_splat_definition.h) in one source file;
// a value missing there fails at link time.
template <uint16_t W>
struct WordSplatOf {
    static const WordSplat splat;
};

#define QNVFW_DECLARE_WORD_SPLAT(W) extern template struct WordSplatOf<W>;
#define QNVFW_DEFINE_WORD_SPLAT(W) template struct WordSplatOf<W>;

}  // namespace qnvfw
