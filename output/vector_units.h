// The x86 vector operations that the output passes' AVX2 loops are written with, and whether the
// processor runs them. Elsewhere (the page's WebAssembly) only the passes' portable loops are
// built: QUENOR_X86 is 0 there.
#pragma once

#if defined(__x86_64__) || defined(__i386__)
#define QUENOR_X86 1
#include <immintrin.h>
#else
#define QUENOR_X86 0
#endif

namespace quenor {

#if QUENOR_X86
// True when the processor runs AVX2; asked once per process.
inline bool hasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}
#endif

}  // namespace quenor
