// check_screenshot FILE WIDTH HEIGHT MIN_COLOURS: the PNG has that size and is a real
// picture (at least MIN_COLOURS distinct colours), not one flat colour.
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: check_screenshot FILE WIDTH HEIGHT MIN_COLOURS\n");
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(argv[1], &w, &h, &n, 3);
    if (!pixels) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    std::unordered_set<unsigned> colours;
    for (int i = 0; i < w * h; ++i)
        colours.insert(pixels[3 * i] << 16 | pixels[3 * i + 1] << 8 | pixels[3 * i + 2]);
    stbi_image_free(pixels);
    std::printf("%s: %d x %d, %zu colours\n", argv[1], w, h, colours.size());
    if (w != std::atoi(argv[2]) || h != std::atoi(argv[3])) {
        std::fprintf(stderr, "expected %s x %s\n", argv[2], argv[3]);
        return 1;
    }
    if (colours.size() < static_cast<std::size_t>(std::atoi(argv[4]))) {
        std::fprintf(stderr, "expected at least %s colours\n", argv[4]);
        return 1;
    }
    return 0;
}
