// Makes the game's icon from one of its own pictures: a rectangle cut from a screenshot,
// scaled to fit a square (the rest of the square continues the rectangle's edge rows and
// columns, so sky stays sky), box-filtered and given rounded corners.
//   stuntcar_make_icon IN.png X Y WIDTH HEIGHT OUT.png SIZE
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 8) {
        std::fprintf(stderr, "usage: %s IN.png X Y WIDTH HEIGHT OUT.png SIZE\n", argv[0]);
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* in = stbi_load(argv[1], &w, &h, &n, 4);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const int x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]);
    const int cw = std::atoi(argv[4]), ch = std::atoi(argv[5]), size = std::atoi(argv[7]);
    if (cw <= 0 || ch <= 0 || size <= 0 || x0 < 0 || y0 < 0 || x0 + cw > w || y0 + ch > h) {
        std::fprintf(stderr, "the rectangle %dx%d at (%d, %d) does not fit the %dx%d picture\n", cw, ch, x0, y0, w, h);
        return 2;
    }
    const int side = std::max(cw, ch);
    const double step = static_cast<double>(side) / size;
    // Source coordinates of the square's corner: the rectangle sits in its middle.
    const double sx0 = x0 - (side - cw) / 2.0, sy0 = y0 - (side - ch) / 2.0;
    auto sample = [&](int sx, int sy, int c) {
        sx = std::clamp(sx, x0, x0 + cw - 1);
        sy = std::clamp(sy, y0, y0 + ch - 1);
        return in[(static_cast<size_t>(sy) * w + sx) * 4 + c];
    };
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
    const double radius = size * 0.18;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[3] = {0, 0, 0};
            int count = 0;
            // At least one source pixel per icon pixel, so an icon larger than its square still fills.
            const int ya = static_cast<int>(sy0 + y * step), yb = std::max(ya + 1, static_cast<int>(sy0 + (y + 1) * step));
            const int xa = static_cast<int>(sx0 + x * step), xb = std::max(xa + 1, static_cast<int>(sx0 + (x + 1) * step));
            for (int sy = ya; sy < yb; ++sy)
                for (int sx = xa; sx < xb; ++sx, ++count)
                    for (int c = 0; c < 3; ++c) sum[c] += sample(sx, sy, c);
            // Distance outside the rounded square decides the corner's coverage.
            const double dx = std::max(0.0, std::abs(x + 0.5 - size / 2.0) - (size / 2.0 - radius));
            const double dy = std::max(0.0, std::abs(y + 0.5 - size / 2.0) - (size / 2.0 - radius));
            const double coverage = std::clamp(radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
            unsigned char* px = &out[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(sum[c] / std::max(count, 1));
            px[3] = static_cast<unsigned char>(coverage * 255);
        }
    stbi_image_free(in);
    if (!stbi_write_png(argv[6], size, size, 4, out.data(), size * 4)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[6]);
        return 1;
    }
    return 0;
}
