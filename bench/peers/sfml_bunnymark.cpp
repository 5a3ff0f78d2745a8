// The bunnymark drawn with SFML's vertex array, beside ours (bench_bunnymark --renderer gl):
// the same picture, throws, motion and field (bench/Bunnymark.h), a window of the field's size
// with vsync off. Each frame's time is the bunnies' update plus the draw of the vertex array
// (clear and display are outside it, as the swap is outside ours). Prints the same
// "bunnymark:" line, or JSON with --json.
//   bench_sfml_bunnymark [--count N] [--frames F] [--warm-up W] [--json]
#include <SFML/Graphics.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/Bunnymark.h"

int main(int argc, char** argv) {
    int count = 10000, frames = 600, warmUp = 60;
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int* target = a == "--count"     ? &count
                      : a == "--frames"  ? &frames
                      : a == "--warm-up" ? &warmUp
                                         : nullptr;
        if (a == "--json") {
            json = true;
        } else if (target && i + 1 < argc) {
            *target = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: bench_sfml_bunnymark [--count N] [--frames F] [--warm-up W] "
                         "[--json]\n");
            return 2;
        }
    }
    if (count < 1 || frames < 1 || warmUp < 0) return 2;

    const unsigned w = static_cast<unsigned>(bwbench::kBunnyFieldWidth);
    const unsigned h = static_cast<unsigned>(bwbench::kBunnyFieldHeight);
    sf::RenderWindow window(sf::VideoMode(w, h), "bunnymark", sf::Style::Titlebar);
    window.setVerticalSyncEnabled(false);
    sf::Texture texture;
    const std::vector<std::uint8_t> pixels = bwbench::bunnyPixels();
    if (!texture.create(bwbench::kBunnySize, bwbench::kBunnySize)) return 1;
    texture.update(pixels.data());

    bwbench::BunnyRandom random(bwbench::kBunnySeed);
    std::vector<bwbench::BunnyMotion> bunnies;
    bunnies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) bunnies.push_back(bwbench::BunnyMotion::thrown(random));
    sf::VertexArray quads(sf::Quads, static_cast<std::size_t>(count) * 4);
    const float s = bwbench::kBunnySize, half = s / 2;
    for (std::size_t i = 0; i < bunnies.size(); ++i) {
        quads[i * 4 + 0].texCoords = {0, 0};
        quads[i * 4 + 1].texCoords = {s, 0};
        quads[i * 4 + 2].texCoords = {s, s};
        quads[i * 4 + 3].texCoords = {0, s};
    }

    bwbench::BunnyTimes times;
    for (int f = 0; f < warmUp + frames; ++f) {
        sf::Event e;
        while (window.pollEvent(e)) {
        }
        window.clear(sf::Color::Black);
        const auto t0 = std::chrono::steady_clock::now();
        for (std::size_t i = 0; i < bunnies.size(); ++i) {
            bwbench::BunnyMotion& b = bunnies[i];
            b.step(random);
            // Centred on its point, as our sprites are.
            const float x0 = b.x - half, y0 = b.y - half;
            quads[i * 4 + 0].position = {x0, y0};
            quads[i * 4 + 1].position = {x0 + s, y0};
            quads[i * 4 + 2].position = {x0 + s, y0 + s};
            quads[i * 4 + 3].position = {x0, y0 + s};
        }
        window.draw(quads, sf::RenderStates(&texture));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (f >= warmUp) times.add(seconds, 1);
        window.display();
    }
    const bwbench::BunnyTimes::Summary summary = times.summary();
    const std::string text = json ? bwbench::bunnyJson("sfml-vertex-array", count, summary)
                                  : bwbench::bunnyLine("sfml-vertex-array", count, summary);
    std::printf("%s\n", text.c_str());
    return 0;
}
