// Framebuffer::WritePng: an 8-bit RGB PNG with one IDAT chunk, each row with
// filter type 0, compressed with zlib.
#include <zlib.h>

#include <cstdio>
#include <memory>

#include "framebuffer.h"

namespace front {

namespace {

void PutBigEndian(std::string &out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void Chunk(std::string &out, const char type[4], const std::string &data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    uLong crc = crc32(0L, reinterpret_cast<const Bytef *>(body.data()), body.size());
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool Framebuffer::WritePng(const std::string &path) const {
    std::string raw;
    raw.reserve(static_cast<size_t>(height_) * (width_ * 3 + 1));
    for (int y = 0; y < height_; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width_; ++x) {
            uint32_t p = pixels_[static_cast<size_t>(y) * width_ + x];
            raw.push_back(static_cast<char>(p >> 16));
            raw.push_back(static_cast<char>(p >> 8));
            raw.push_back(static_cast<char>(p));
        }
    }
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.data()), raw.size(), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width_));
    PutBigEndian(header, static_cast<uint32_t>(height_));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5);  // depth 8, RGB, deflate, filter, no interlace
    std::string file("\x89PNG\r\n\x1a\n", 8);
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", packed);
    Chunk(file, "IEND", "");

    std::unique_ptr<FILE, int (*)(FILE *)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return false;
    bool written = std::fwrite(file.data(), 1, file.size(), f.get()) == file.size();
    return std::fclose(f.release()) == 0 && written;
}

}  // namespace front
