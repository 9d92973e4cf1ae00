/*
 * Lists the V4L2 video capture devices under /dev into the caller's LMRCameraList, and turns a
 * camera record into v4l2_input settings. enumerate opens each /dev/video* node in sorted order
 * and keeps the nodes that report video capture. For each one it walks pixel formats, then frame
 * sizes, then frame intervals, and addIntervals appends one resolution entry per discrete
 * interval. kFormats maps fourccs to the application's format codes in both directions: codeOf
 * filters what enumerate reports, and fourccOf turns a chosen code back into a pixel format for
 * fillObsSettings. Frame intervals are kept in 100 ns units throughout.
 */
#include "camerasv4l2.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/videodev2.h>
#include <lmr/lmr.h>
#include <numeric>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace lmr {
namespace camera {
namespace {

struct FormatCode
{
    uint32_t fourcc;
    int code;
};

// Pixel format codes the application knows, against V4L2 fourccs.
const FormatCode kFormats[] = {
    {V4L2_PIX_FMT_ABGR32, 100}, {V4L2_PIX_FMT_XBGR32, 101}, {V4L2_PIX_FMT_YUV420, 200},
    {V4L2_PIX_FMT_NV12, 201},   {V4L2_PIX_FMT_YVU420, 202}, {V4L2_PIX_FMT_GREY, 203},
    {V4L2_PIX_FMT_YVYU, 300},   {V4L2_PIX_FMT_YUYV, 301},   {V4L2_PIX_FMT_UYVY, 302},
    {V4L2_PIX_FMT_MJPEG, 400},  {V4L2_PIX_FMT_H264, 401},
};

// Returns -1 for a fourcc outside kFormats, which enumerate uses to skip formats it cannot report.
int codeOf(uint32_t fourcc)
{
    for (const auto &f : kFormats)
        if (f.fourcc == fourcc)
            return f.code;
    return -1;
}

// Returns 0 for an unknown code, and fillObsSettings then leaves pixelformat unset.
uint32_t fourccOf(int code)
{
    for (const auto &f : kFormats)
        if (f.code == code)
            return f.fourcc;
    return 0;
}

// Retries while a signal interrupts the call (EINTR), so the enumeration loops end only on a real
// failure, which for the ENUM requests marks the end of the list.
int xioctl(int fd, unsigned long request, void *arg)
{
    int r;
    do {
        r = ioctl(fd, request, arg);
    } while (r == -1 && errno == EINTR);
    return r;
}

// Appends one entry per discrete interval of this format and size, stopping at
// LMR_MAX_CAMERA_RESOLUTIONS. A stepwise or continuous interval type ends the walk. If nothing was
// added, one entry with 333333 (1/30 s in 100 ns units) is appended instead, provided there is
// room.
void addIntervals(int fd, uint32_t fourcc, int code, uint32_t w, uint32_t h, LMRCameraItem &item)
{
    v4l2_frmivalenum iv = {};
    iv.pixel_format = fourcc;
    iv.width = w;
    iv.height = h;
    bool any = false;
    for (iv.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (item.resolutionCount >= LMR_MAX_CAMERA_RESOLUTIONS)
            return;
        if (iv.type != V4L2_FRMIVAL_TYPE_DISCRETE || iv.discrete.denominator == 0)
            break;
        auto &r = item.resolutions[item.resolutionCount++];
        r.width = static_cast<int32_t>(w);
        r.height = static_cast<int32_t>(h);
        r.format = code;
        // 1/30 s gives 10000000 * 1 / 30 = 333333. The product is 64-bit so that it cannot
        // overflow before the division.
        r.frameInterval = static_cast<int32_t>(10000000ull * iv.discrete.numerator / iv.discrete.denominator);
        any = true;
    }
    if (!any && item.resolutionCount < LMR_MAX_CAMERA_RESOLUTIONS) {
        auto &r = item.resolutions[item.resolutionCount++];
        r.width = static_cast<int32_t>(w);
        r.height = static_cast<int32_t>(h);
        r.format = code;
        r.frameInterval = 333333;
    }
}

} // namespace

// Appends devices at list->count, up to LMR_MAX_LIST_ITEMS, and returns the new count. Each item's
// id and name are strdup copies held by the list. A node that fails to open, fails to be queried
// or lacks capture is skipped silently.
int enumerate(LMRCameraList *list)
{
    std::vector<std::string> paths;
    if (DIR *dir = opendir("/dev")) {
        while (dirent *e = readdir(dir))
            if (!std::strncmp(e->d_name, "video", 5))
                paths.push_back(std::string("/dev/") + e->d_name);
        closedir(dir);
    }
    // The order is lexical, so /dev/video10 sorts before /dev/video2.
    std::sort(paths.begin(), paths.end());
    for (const std::string &path : paths) {
        if (list->count >= LMR_MAX_LIST_ITEMS)
            break;
        int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        v4l2_capability cap = {};
        if (xioctl(fd, VIDIOC_QUERYCAP, &cap) != 0) {
            close(fd);
            continue;
        }
        // When the driver sets V4L2_CAP_DEVICE_CAPS, device_caps describes this node alone;
        // otherwise capabilities covers the whole device.
        uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE)) {
            close(fd);
            continue;
        }
        LMRCameraItem &item = list->items[list->count];
        // Zeroing starts resolutionCount at 0, so a device with no known formats is still listed,
        // with no resolutions.
        std::memset(&item, 0, sizeof item);
        v4l2_fmtdesc fmt = {};
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (fmt.index = 0; xioctl(fd, VIDIOC_ENUM_FMT, &fmt) == 0; ++fmt.index) {
            int code = codeOf(fmt.pixelformat);
            if (code < 0)
                continue;
            v4l2_frmsizeenum size = {};
            size.pixel_format = fmt.pixelformat;
            for (size.index = 0; xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &size) == 0; ++size.index) {
                if (size.type == V4L2_FRMSIZE_TYPE_DISCRETE)
                    addIntervals(fd, fmt.pixelformat, code, size.discrete.width, size.discrete.height, item);
                else
                    addIntervals(fd, fmt.pixelformat, code, size.stepwise.max_width, size.stepwise.max_height,
                                 item);
                // For stepwise or continuous sizes only the maximum size is recorded, and the size
                // walk ends after that first answer.
                if (size.type != V4L2_FRMSIZE_TYPE_DISCRETE)
                    break;
            }
        }
        close(fd);
        item.id = strdup(path.c_str());
        item.name = strdup(reinterpret_cast<const char *>(cap.card));
        ++list->count;
    }
    return list->count;
}

// Device id and input 0 are always set. Format, resolution and frame rate are set only when
// resolutionType is 1, and each only if it parses or is known. Resolution packs as width << 16 |
// height: 1280x720 gives 0x050002D0.
void fillObsSettings(obs_data_t *c, obs_data_t *s)
{
    obs_data_set_string(s, "device_id", obs_data_get_string(c, "deviceId"));
    obs_data_set_int(s, "input", 0);
    if (obs_data_get_int(c, "resolutionType") != 1)
        return;
    uint32_t fourcc = fourccOf(static_cast<int>(obs_data_get_int(c, "format")));
    if (fourcc)
        obs_data_set_int(s, "pixelformat", fourcc);
    int w = 0, h = 0;
    if (std::sscanf(obs_data_get_string(c, "resolution"), "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        obs_data_set_int(s, "resolution", (static_cast<long long>(w) << 16) | h);
    long long interval = obs_data_get_int(c, "frameInterval");
    // If the reduced fraction does not fit 16 bits on each side, it becomes 1 over the rounded
    // frame rate. For 333333 the gcd with 10000000 is 1, so num becomes 1 and den becomes
    // (10000000 + 166666) / 333333 = 30. An interval of 400000 reduces exactly to 1/25.
    if (interval > 0) {
        // v4l2_input takes the time per frame as a 16:16 packed fraction of seconds.
        long long num = interval, den = 10000000;
        long long g = std::gcd(num, den);
        num /= g;
        den /= g;
        if (num > 0xFFFF || den > 0xFFFF) {
            num = 1;
            den = std::max<long long>(1, (10000000 + interval / 2) / interval);
        }
        obs_data_set_int(s, "framerate", (num << 16) | den);
    }
}

} // namespace camera
} // namespace lmr
