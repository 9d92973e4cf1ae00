/*
 * Draws a numbered placeholder picture for a slot into a top-down RGB buffer and saves it as a
 * 24-bit BMP file. makeSlotPlaceholder paints the background, the frame and the digit with fill.
 * writeSlotPlaceholder creates the folder with makeFolder and encodes with encodeBmp. It then
 * reuses a file of the same byte size or writes a temporary file and renames it into place.
 */
#include "directorplaceholder.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lmr {
namespace {

const int kWidth = 640, kHeight = 360;
const uint8_t kBackground[3] = {0x2B, 0x2A, 0x30};
const uint8_t kFrame[3] = {0x4A, 0x49, 0x53};
const uint8_t kInk[3] = {0xC8, 0xC8, 0xD0};

// 5x7 digits, one byte per row, bit 4 = leftmost column.
const uint8_t kDigits[10][7] = {
    {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
    {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
    {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
    {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
    {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};

// Paints a w-by-h rectangle in colour c; pixels outside the picture are skipped, so rectangles may
// overhang its edges.
void fill(PlaceholderPicture &p, int x0, int y0, int w, int h, const uint8_t *c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height)
                continue;
            uint8_t *px = &p.rgb[static_cast<size_t>((y * p.width + x) * 3)];
            px[0] = c[0];
            px[1] = c[1];
            px[2] = c[2];
        }
}

// Appends the low bytes of v, least significant first, as the BMP header fields are stored.
void putLE(std::vector<uint8_t> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> encodeBmp(const PlaceholderPicture &p)
{
    // Each BMP row is padded to a multiple of four bytes: a width of 5 gives 15 bytes, rounded up
    // to 16. The 640-pixel placeholder needs no padding (1920 bytes).
    const uint32_t row = static_cast<uint32_t>((p.width * 3 + 3) & ~3);
    const uint32_t image = row * static_cast<uint32_t>(p.height);
    std::vector<uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte info header written below, so the pixel data
    // starts at that offset.
    out.reserve(54 + image);
    out.push_back('B');
    out.push_back('M');
    putLE(out, 54 + image, 4);
    putLE(out, 0, 4);
    putLE(out, 54, 4);
    putLE(out, 40, 4); // BITMAPINFOHEADER
    putLE(out, static_cast<uint32_t>(p.width), 4);
    putLE(out, static_cast<uint32_t>(p.height), 4); // positive: bottom-up rows
    putLE(out, 1, 2);
    putLE(out, 24, 2);
    putLE(out, 0, 4); // BI_RGB
    putLE(out, image, 4);
    putLE(out, 2835, 4);
    putLE(out, 2835, 4);
    putLE(out, 0, 4);
    putLE(out, 0, 4);
    // Rows are written from the last one up, with each pixel's bytes reversed, since the buffer is
    // top-down RGB and the file holds bottom-up BGR.
    for (int y = p.height - 1; y >= 0; --y) {
        const uint8_t *src = &p.rgb[static_cast<size_t>(y * p.width * 3)];
        for (int x = 0; x < p.width; ++x) {
            out.push_back(src[x * 3 + 2]);
            out.push_back(src[x * 3 + 1]);
            out.push_back(src[x * 3]);
        }
        for (uint32_t pad = static_cast<uint32_t>(p.width * 3); pad < row; ++pad)
            out.push_back(0);
    }
    return out;
}

// True only if the path ends up as a directory, and an existing non-directory fails at once.
// Otherwise each missing prefix ending before a '/' is created in turn: "a/b/c" tries "a", "a/b",
// then "a/b/c". The i > 0 test skips the empty prefix of an absolute path.
bool makeFolder(const std::string &folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    std::string sofar;
    for (size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || (folder[i] == '/' && i > 0)) {
            sofar = folder.substr(0, i);
            if (stat(sofar.c_str(), &st) != 0 && mkdir(sofar.c_str(), 0755) != 0)
                return false;
        }
    }
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

PlaceholderPicture makeSlotPlaceholder(int slot)
{
    PlaceholderPicture p;
    p.width = kWidth;
    p.height = kHeight;
    p.rgb.resize(static_cast<size_t>(kWidth * kHeight * 3));
    fill(p, 0, 0, kWidth, kHeight, kBackground);
    // A thin inner frame, like an empty monitor.
    const int m = 16, t = 4;
    fill(p, m, m, kWidth - 2 * m, t, kFrame);
    fill(p, m, kHeight - m - t, kWidth - 2 * m, t, kFrame);
    fill(p, m, m, t, kHeight - 2 * m, kFrame);
    fill(p, kWidth - m - t, m, t, kHeight - 2 * m, kFrame);
    // The slot number, large and centred.
    const int digit = ((slot + 1) % 10 + 10) % 10;
    const int cell = 24, gw = 5 * cell, gh = 7 * cell;
    // The 120x168 glyph is centred: x0 = (640 - 120) / 2 = 260, y0 = (360 - 168) / 2 = 96.
    const int x0 = (kWidth - gw) / 2, y0 = (kHeight - gh) / 2;
    // Only one digit is drawn, the 1-based number modulo 10: slot 0 shows 1 and slot 9 shows 0.
    // The double modulo keeps a negative slot in range, so slot -2 shows 9. Each set bit becomes a
    // 24-pixel square, with bit 0x10 the leftmost column.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 5; ++c)
            if (kDigits[digit][r] & (0x10 >> c))
                fill(p, x0 + c * cell, y0 + r * cell, cell, cell, kInk);
    return p;
}

std::string writeSlotPlaceholder(int slot, const std::string &folder)
{
    if (folder.empty() || !makeFolder(folder))
        return std::string();
    // Slot 0 is stored as slot-placeholder-1.bmp, matching the number drawn.
    const std::string path = folder + "/slot-placeholder-" + std::to_string(slot + 1) + ".bmp";
    const std::vector<uint8_t> bytes = encodeBmp(makeSlotPlaceholder(slot));
    struct stat st;
    // Reuse is judged by size alone: any regular file of exactly the encoded length is returned
    // without being rewritten.
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) == bytes.size())
        return path;
    // Written aside and renamed, so a reader never sees half a picture.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        // The stream lives only in this block, so it is closed before the rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return std::string();
        out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.good()) {
            out.close();
            std::remove(temp.c_str());
            return std::string();
        }
    }
    // A failed rename removes the temporary file and returns an empty path, like every other
    // failure here.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return std::string();
    }
    return path;
}

} // namespace lmr
