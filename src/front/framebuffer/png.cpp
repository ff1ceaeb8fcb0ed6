// PNG files: 8-bit RGB or RGBA with one IDAT chunk, each row with
// filter type 0, compressed with zlib.
#include <zlib.h>

#include <cstdio>
#include <memory>

#include "framebuffer.h"

namespace front {

namespace {

// The cast keeps the low eight bits of each shift, so 0x00000102 goes out as 00 00 01 02.
void PutBigEndian(std::string &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

// The length counts the data alone, while the CRC covers the type and the data. IEND therefore has
// length 0 but still a CRC over its four letters.
void Chunk(std::string &out, const char type[4], const std::string &data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(body.data()), body.size());
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool WritePng(const std::string &path, int width, int height, const uint32_t *pixels, bool alpha) {
    size_t bytesPerPixel = alpha ? 4 : 3;
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (width * bytesPerPixel + 1));
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter type, which is the extra byte a row in the reserve
        // above.
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
            if (alpha) raw.push_back(static_cast<char>(p >> 24));
        }
    }
    // compressBound gives the worst case; compress2 then sets packedSize to the bytes really used,
    // and the resize keeps the unused tail out of IDAT.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.data()), raw.size(), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // Depth 8, RGB or RGBA, deflate, filter 0, no interlace.
    header += std::string(alpha ? "\x08\x06\x00\x00\x00" : "\x08\x02\x00\x00\x00", 5);
    std::string file("\x89PNG\r\n\x1a\n", 8);
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", "");

    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    bool written = std::fwrite(file.data(), 1, file.size(), f.get()) == file.size();
    // fclose can fail while flushing buffered data, so its result counts too. It comes first in
    // the condition so that the file is closed even after a short write, and release keeps the
    // deleter from closing it again.
    return std::fclose(f.release()) == 0 && written;
}

// The qualifier is needed because the member's name hides the free function. Alpha is off because
// the surface's top byte is unused.
bool Framebuffer::WritePng(const std::string &path) const {
    return front::WritePng(path, width_, height_, pixels_.data(), false);
}

}  // namespace front
