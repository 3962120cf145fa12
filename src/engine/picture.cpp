/*
 * Encodes an RGBA picture as PNG through a callback that writes to a temporary file, which takes
 * the target's name only after encoding, writing and closing have all succeeded.
 */
#include "platform/picture.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <stb/stb_image_write.h>

namespace sc {

bool Picture::writePng(const std::filesystem::path& file, std::string* error) const {
    // Written whole under a temporary name in the same folder, then renamed over the
    // target: a reader never sees half a picture, and a symbolic link at the target is
    // replaced, never followed.
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    // For "shots/a.png" this gives "shots/.a.png.tmp-XXXXXX"; mkstemp replaces the six X's in
    // place, so temp then holds the real name for the later rename or unlink.
    std::string temp = (folder / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    auto failed = [&](const std::string& why) {
        if (error) *error = "cannot write " + file.string() + ": " + why;
        return false;
    };
    if (fd < 0) return failed(std::strerror(errno));
    struct Sink {
        int fd;
        bool ok = true;
    } sink{fd};
    // Rows are packed at 4 bytes a pixel (640 wide is 2560 bytes), so rgba must hold width *
    // height * 4 bytes.
    const int encoded = stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<Sink*>(context);
            const char* bytes = static_cast<const char*>(data);
            // write() may accept only part: 4096 of 5000 bytes leaves 904 for the next round.
            while (out->ok && size > 0) {
                const ssize_t n = ::write(out->fd, bytes, static_cast<size_t>(size));
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) out->ok = false;
                bytes += n > 0 ? n : 0;
                size -= n > 0 ? static_cast<int>(n) : 0;
            }
        },
        &sink, width, height, 4, rgba.data(), width * 4);
    // Saved before close() can overwrite errno.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!encoded || !sink.ok || !closed) {
        ::unlink(temp.c_str());
        return failed(sink.ok ? "the picture could not be encoded" : std::strerror(writeError));
    }
    ::chmod(temp.c_str(), 0644);
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        // Likewise kept from unlink().
        const int renameError = errno;
        ::unlink(temp.c_str());
        return failed(std::strerror(renameError));
    }
    return true;
}

}  // namespace sc
