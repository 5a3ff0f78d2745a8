// golden_compare EXPECTED ACTUAL [DIFF]: whether two PNG pictures look the same by the golden
// tests' measure (GoldenImage.h); with DIFF, the difference picture is written there when they
// do not. Exit 0 when they match, 1 when not, 2 when a file cannot be read.
#include <cstdio>
#include <string>

#include "tests/golden/GoldenImage.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: golden_compare EXPECTED ACTUAL [DIFF]\n");
        return 2;
    }
    golden::Image expected, actual;
    std::string error;
    if (!golden::loadPng(argv[1], expected, error) || !golden::loadPng(argv[2], actual, error)) {
        std::fprintf(stderr, "golden_compare: %s\n", error.c_str());
        return 2;
    }
    const golden::Comparison c = golden::compare(expected, actual);
    std::printf("%s against %s: %s\n", argv[2], argv[1], c.describe().c_str());
    if (c.matches(golden::Tolerance{})) return 0;
    if (argc == 4 && golden::savePng(argv[3], golden::differencePicture(expected, actual, c)))
        std::printf("difference picture (expected | bad pixels | actual): %s\n", argv[3]);
    return 1;
}
