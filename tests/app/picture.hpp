#pragma once
// A PNG frame the window tests read back, looked at pixel by pixel.
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace sc::test {

struct Picture {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels{nullptr, stbi_image_free};

    explicit Picture(const std::filesystem::path& file) {
        int channels = 0;
        pixels.reset(stbi_load(file.c_str(), &width, &height, &channels, 3));
    }
    struct Rgb {
        int r, g, b;
    };
    Rgb at(int x, int y) const {
        const unsigned char* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    // How many pixels of a box are strongly red: the Rookie's paint.
    int reddish(int x0, int y0, int x1, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Rgb c = at(x, y);
                if (c.r > 90 && c.r > c.g * 2 && c.r > c.b * 2) ++n;
            }
        return n;
    }
    // Distinct colours in a coarse grid: a blank or one-colour picture has one or two.
    int distinctColours() const {
        std::set<int> seen;
        for (int y = 0; y < height; y += 16)
            for (int x = 0; x < width; x += 16) {
                Rgb c = at(x, y);
                seen.insert((c.r / 8) << 10 | (c.g / 8) << 5 | (c.b / 8));
            }
        return int(seen.size());
    }
};

inline int difference(Picture::Rgb a, Picture::Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

}  // namespace sc::test
