// What the fuzz targets share: a check that stops the run with a message when a reader breaks
// one of its own promises (the fuzzer records the input that did it).
#pragma once

#include <cstdio>
#include <cstdlib>

#define BW_FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                      \
        if (!(condition)) {                                                                   \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s (%s)\n", __FILE__, __LINE__, \
                         what, #condition);                                                   \
            std::abort();                                                                     \
        }                                                                                     \
    } while (0)
