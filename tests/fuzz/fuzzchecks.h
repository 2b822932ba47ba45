#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep. A broken one is a finding like a crash: the fuzzer stops
// and writes the input out as a reproducer.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,          \
                         __LINE__);                                                                \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
