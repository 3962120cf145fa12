#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace sc::gl {

// One TrueType face (a .ttf file read into memory) and its metrics at any pixel size.
// Sizes are em sizes in pixels, as a text's font size is. No OpenGL needed.
class FontFace {
public:
    // Throws std::runtime_error naming the file when it cannot be read or is not a font.
    explicit FontFace(const std::filesystem::path& file);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    struct LineMetrics {
        float ascent, descent, lineGap;  // pixels; descent is negative
        float height() const { return ascent - descent + lineGap; }
    };
    LineMetrics line(float px) const;
    float advance(float px, uint32_t codepoint) const;
    float kerning(float px, uint32_t left, uint32_t right) const;
    bool has(uint32_t codepoint) const;

    // A glyph's coverage bitmap at an integer pixel size: `width` x `height` bytes, and the
    // offset of its top-left corner from the pen position on the baseline.
    struct Bitmap {
        int width = 0, height = 0, offsetX = 0, offsetY = 0;
        std::vector<uint8_t> pixels;
    };
    Bitmap rasterise(int px, uint32_t codepoint) const;

private:
    float scaleFor(float px) const;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The folder that holds the game's two faces: the content's own fonts/ when it has both (a
// build from source), else the first of `systemDirs` that has both (the installed package
// leaves them to Debian's font package). Throws std::runtime_error naming every folder tried.
std::filesystem::path locateFonts(const std::filesystem::path& contentDir,
                                  const std::vector<std::filesystem::path>& systemDirs = {
                                      "/usr/share/fonts/truetype/dejavu"});

// The game's two faces: regular and bold.
struct Fonts {
    static constexpr const char* kRegularFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFile = "DejaVuSans-Bold.ttf";
    FontFace regular;
    FontFace bold;
    explicit Fonts(const std::filesystem::path& dir)
        : regular(dir / kRegularFile), bold(dir / kBoldFile) {}
    const FontFace& face(bool isBold) const { return isBold ? bold : regular; }
};

}  // namespace sc::gl
