// Makes the game's icon from one of its own pictures: a square cut from a screenshot,
// scaled down with a box filter and given rounded corners.
//   stuntcar_make_icon IN.png CENTRE_X CENTRE_Y SIDE OUT.png SIZE
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: %s IN.png CENTRE_X CENTRE_Y SIDE OUT.png SIZE\n", argv[0]);
        return 2;
    }
    int w = 0, h = 0, n = 0;
    unsigned char* in = stbi_load(argv[1], &w, &h, &n, 4);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read: %s\n", argv[1], stbi_failure_reason());
        return 1;
    }
    const int cx = std::atoi(argv[2]), cy = std::atoi(argv[3]), side = std::atoi(argv[4]);
    const int size = std::atoi(argv[6]);
    const int x0 = cx - side / 2, y0 = cy - side / 2;
    if (side <= 0 || size <= 0 || x0 < 0 || y0 < 0 || x0 + side > w || y0 + side > h) {
        std::fprintf(stderr, "the square %d at (%d, %d) does not fit the %dx%d picture\n", side, cx, cy, w, h);
        return 2;
    }
    std::vector<unsigned char> out(static_cast<size_t>(size) * size * 4);
    const double step = static_cast<double>(side) / size;
    const double radius = size * 0.18;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            double sum[4] = {0, 0, 0, 0};
            int count = 0;
            // At least one source pixel per icon pixel, so an icon larger than its square still fills.
            const int sy0 = static_cast<int>(y * step), sy1 = std::max(sy0 + 1, static_cast<int>((y + 1) * step));
            const int sx0 = static_cast<int>(x * step), sx1 = std::max(sx0 + 1, static_cast<int>((x + 1) * step));
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++count)
                    for (int c = 0; c < 4; ++c) sum[c] += in[((y0 + sy) * w + x0 + sx) * 4 + c];
            // Distance outside the rounded square decides the corner's coverage.
            const double dx = std::max(0.0, std::abs(x + 0.5 - size / 2.0) - (size / 2.0 - radius));
            const double dy = std::max(0.0, std::abs(y + 0.5 - size / 2.0) - (size / 2.0 - radius));
            const double coverage = std::clamp(radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
            unsigned char* px = &out[(static_cast<size_t>(y) * size + x) * 4];
            for (int c = 0; c < 3; ++c) px[c] = static_cast<unsigned char>(sum[c] / std::max(count, 1));
            px[3] = static_cast<unsigned char>(coverage * 255);
        }
    stbi_image_free(in);
    if (!stbi_write_png(argv[5], size, size, 4, out.data(), size * 4)) {
        std::fprintf(stderr, "%s: cannot write\n", argv[5]);
        return 1;
    }
    return 0;
}
