#pragma once

// Marks a function whose loops the compiler vectorises: where it can, the function gets a
// wider-vector (AVX2) twin picked at run time.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define TRACELET_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TRACELET_WIDE_VECTORS
#endif
