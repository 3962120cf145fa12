#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

namespace sc::test {

// A hidden window with an OpenGL 3.3 core context and an offscreen framebuffer of any size
// to draw into and read back. Without a display SDL's offscreen driver renders instead.
// One for the whole test program, never torn down: unloading the GL driver would leave
// its allocations unreachable, which the leak checker cannot tell from our own.
class GlContext {
public:
    static GlContext& shared() {
        static GlContext* context = new GlContext();
        context->releaseTarget();
        return *context;
    }

private:
    GlContext() {
        // Mesa's software rasteriser without worker threads: the leak checker at exit
        // cannot stop threads it did not start safely, and the pictures are small.
        setenv("LP_NUM_THREADS", "0", 0);
        if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw std::runtime_error(std::string("SDL: ") + SDL_GetError());
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("test", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window_) throw std::runtime_error(std::string("SDL window: ") + SDL_GetError());
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) throw std::runtime_error(std::string("GL context: ") + SDL_GetError());
    }

public:
    SDL_Window* window() const { return window_; }
    void makeCurrent() { SDL_GL_MakeCurrent(window_, context_); }

    // Binds a framebuffer of `w` x `h` (colour and depth) and clears it to `clear`.
    void target(int w, int h, std::array<float, 3> clear = {0.3f, 0.5f, 0.7f}) {
        releaseTarget();
        width_ = w, height_ = h;
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glViewport(0, 0, w, h);
        glClearColor(clear[0], clear[1], clear[2], 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // The framebuffer as RGBA rows, top row first.
    struct Image {
        int width = 0, height = 0;
        std::vector<uint8_t> rgba;
        std::array<int, 3> at(int x, int y) const {
            const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
            return {p[0], p[1], p[2]};
        }
        bool writePng(const std::filesystem::path& file) const {
            return stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
        }
    };
    Image read() const {
        Image img{width_, height_, std::vector<uint8_t>(size_t(width_) * size_t(height_) * 4)};
        std::vector<uint8_t> raw(img.rgba.size());
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        const size_t row = size_t(width_) * 4;
        for (int y = 0; y < height_; ++y)
            std::copy_n(&raw[size_t(height_ - 1 - y) * row], row, &img.rgba[size_t(y) * row]);
        return img;
    }

private:
    void releaseTarget() {
        if (fbo_) glDeleteFramebuffers(1, &fbo_), fbo_ = 0;
        if (colour_) glDeleteRenderbuffers(1, &colour_), colour_ = 0;
        if (depth_) glDeleteRenderbuffers(1, &depth_), depth_ = 0;
    }
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    unsigned fbo_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

// Half the size, each pixel the mean of four (the pictures copied into docs/).
inline GlContext::Image halfSize(const GlContext::Image& img) {
    GlContext::Image out{img.width / 2, img.height / 2, {}};
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += img.rgba[(size_t(2 * y + k / 2) * size_t(img.width) + size_t(2 * x + k % 2)) * 4 + size_t(c)];
                out.rgba[(size_t(y) * size_t(out.width) + size_t(x)) * 4 + size_t(c)] = uint8_t((sum + 2) / 4);
            }
    return out;
}

}  // namespace sc::test
