/*
 * Turns a mono wave into an Ogg Vorbis file by feeding it to libvorbis in small chunks and writing
 * out each finished Ogg page. Samples pass from the analysis buffer to blocks, from blocks to
 * packets and from packets to pages, and the nested loops drain every stage before more input goes
 * in. The three header packets must go first, and a zero-length write ends the input.
 */
#include "ogg_writer.hpp"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace soundgen {

void writeOgg(const std::filesystem::path& file, const Wave& w, float quality) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
    auto put = [&out](const ogg_page& page) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, quality) != 0) {
        vorbis_info_clear(&info);
        throw std::runtime_error(file.string() + ": the Vorbis encoder refused the settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "stuntcar make_sounds");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);  // a fixed serial number: the same wave gives the same file

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing, unlike pageout, forces out a part-filled page, so the headers finish their own
    // pages and the audio starts on a fresh one, as Vorbis in Ogg requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) put(page);

    const size_t chunk = 1024;
    bool end = false;
    for (size_t at = 0; !end;) {
        // 2500 samples go in as 1024, 1024 and 452; the next round finds n = 0 and marks the end.
        // An empty wave gets there at once.
        size_t n = std::min(chunk, w.size() - at);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy(w.begin() + static_cast<std::ptrdiff_t>(at), w.begin() + static_cast<std::ptrdiff_t>(at + n), buffer[0]);
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    put(page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
        if (n == 0 && !end) {
            // Everything is in; the end-of-stream page follows the last block.
            while (ogg_stream_flush(&stream, &page) != 0) put(page);
            end = true;
        }
    }

    // The block, the dsp state and the info go in reverse order of setup, since each refers to the
    // next.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (!out) throw std::runtime_error(file.string() + ": cannot be written");
}

}  // namespace soundgen
