// The run as an animated image, built from the paint log: GIF through giflib, WebP through libwebp.
#include "review/animation.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unordered_map>
#include <vector>

#include "app/sim.h"
#include "review/story.h"
#include "base/common.h"
#include "display/output_files.h"
#include "review/frame_clock.h"
#include "review/images.h"

namespace torvex {

namespace {

constexpr int kSize = MapPicture::kSize;
constexpr int kFrameMs = 50;   // a simulated frame every twentieth of a second
constexpr int kHoldMs = 3000;  // the run's end stays on screen before the loop starts again

// Replays the paint log forwards from the untouched map, with the clock drawn on each frame: one
// frame every frameMinutes up to the map's last change, one there, and the run's end held (when
// the run went on after the map last changed, only its clock differs, so one frame shows it).
void ForEachFrame(const Sim& sim, int frameMinutes,
                  const std::function<bool(int32_t, const MapPicture&, int delayMs)>& frame) {
    MapPicture map, shown;
    PictureAtMinute(sim, -1, map);
    const PaintLogState& log = sim.paint;
    const int32_t lastChange = log.count > 0 ? log.PaintLog[log.count].time : 0;
    const int32_t end = std::max(lastChange, Round32(sim.run.SimTime));
    auto show = [&](int32_t m, int delayMs) {
        shown = map;
        DrawFrameClock(shown, FrameClockText(sim.run.StartTime + m));
        return frame(m, shown, delayMs);
    };
    int32_t k = 1;
    for (int32_t m = 0;; m += frameMinutes) {
        m = std::min(m, lastChange);
        for (; k <= log.count && log.PaintLog[k].time <= m; ++k) {
            const PaintRecord& r = log.PaintLog[k];
            if (MapPicture::Inside(r.x, r.y)) map.pixels[r.y * kSize + r.x] = r.colour;
        }
        const bool last = m >= lastChange;
        if (!show(m, last && end == lastChange ? kHoldMs : kFrameMs)) return;
        if (last) break;
    }
    if (end > lastChange) show(end, kHoldMs);
}

// Every colour the run's pictures hold: the map's own and what was painted on it.
std::vector<uint32_t> ColoursUsed(const Sim& sim) {
    MapPicture start;
    PictureAtMinute(sim, -1, start);
    std::vector<uint32_t> colours(start.pixels);
    for (int32_t k = 1; k <= sim.paint.count; ++k) colours.push_back(sim.paint.PaintLog[k].colour);
    colours.push_back(kBlack);  // the clock's box and figures
    colours.push_back(kWhite);
    for (uint32_t& c : colours) c &= 0xFFFFFFu;
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

class GifPalette {
public:
    // Never a colour: a frame's pixels that did not change, so that they cost next to nothing.
    static constexpr uint8_t kUnchanged = 255;

    explicit GifPalette(const std::vector<uint32_t>& used) {
        exact_ = used.size() < 256;
        if (exact_) {
            for (size_t i = 0; i < used.size(); ++i) {
                index_[used[i]] = static_cast<uint8_t>(i);
                entries_[i] = {static_cast<GifByteType>(used[i] & 0xFF), static_cast<GifByteType>((used[i] >> 8) & 0xFF),
                               static_cast<GifByteType>((used[i] >> 16) & 0xFF)};
            }
        } else {
            // More colours than a GIF holds: a 6 x 7 x 6 cube, each colour to its nearest corner.
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 7; ++g)
                    for (int b = 0; b < 6; ++b)
                        entries_[(r * 7 + g) * 6 + b] = {static_cast<GifByteType>(r * 51),
                                                         static_cast<GifByteType>(g * 255 / 6),
                                                         static_cast<GifByteType>(b * 51)};
        }
    }
    uint8_t Index(uint32_t c) const {
        c &= 0xFFFFFFu;
        if (exact_) return index_.at(c);
        const int r = ((c & 0xFF) * 5 + 127) / 255, g = (((c >> 8) & 0xFF) * 6 + 127) / 255,
                  b = (((c >> 16) & 0xFF) * 5 + 127) / 255;
        return static_cast<uint8_t>((r * 7 + g) * 6 + b);
    }
    ColorMapObject* Map() { return GifMakeMapObject(256, entries_.data()); }

private:
    bool exact_ = true;
    std::unordered_map<uint32_t, uint8_t> index_;
    std::array<GifColorType, 256> entries_{};
};

bool WriteGif(const Sim& sim, const std::string& path, int frameMinutes, std::string* error) {
    int code = 0;
    OutputFiles file;
    const std::string stage = file.Stage(path, error);
    if (stage.empty()) return false;
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int fd = ::open(stage.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    GifFileType* gif = fd >= 0 ? EGifOpenFileHandle(fd, &code) : nullptr;
    if (!gif) {
        if (fd >= 0) ::close(fd);
        if (error) *error = "cannot write " + path;
        return false;
    }
    EGifSetGifVersion(gif, true);  // delays and looping are GIF89a extensions
    GifPalette palette(ColoursUsed(sim));
    ColorMapObject* map = palette.Map();
    bool ok = EGifPutScreenDesc(gif, kSize, kSize, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Loop for ever, as browsers show animations.
    const GifByteType loop[3] = {1, 0, 0};
    ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;

    std::vector<uint8_t> shown(kSize * kSize, 0), now(kSize * kSize, 0), row;
    std::vector<uint32_t> last;  // the colours of the frame before, to look up only what changed
    bool first = true;
    ForEachFrame(sim, frameMinutes, [&](int32_t, const MapPicture& p, int delayMs) {
        // Only the part that changed since the last frame is stored; the rest stays on screen. A
        // pixel whose colour did not change keeps its index, so only changed ones are looked up.
        int x0 = kSize, y0 = kSize, x1 = -1, y1 = -1;
        for (int y = 0; y < kSize; ++y) {
            const uint32_t* colours = p.pixels.data() + y * kSize;
            const uint32_t* before = first ? nullptr : last.data() + y * kSize;
            for (int x = 0; x < kSize; ++x) {
                if (before && colours[x] == before[x]) continue;
                const uint8_t index = palette.Index(colours[x]);
                if (!first && index == shown[y * kSize + x]) continue;
                now[y * kSize + x] = index;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
        last = p.pixels;
        if (x1 < 0) x0 = y0 = x1 = y1 = 0;
        const bool whole = first;
        first = false;
        GraphicsControlBlock gcb{DISPOSE_DO_NOT, false, delayMs / 10,
                                 whole ? NO_TRANSPARENT_COLOR : GifPalette::kUnchanged};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK &&
             EGifPutImageDesc(gif, x0, y0, x1 - x0 + 1, y1 - y0 + 1, false, nullptr) == GIF_OK;
        for (int y = y0; ok && y <= y1; ++y) {
            row.assign(now.begin() + y * kSize + x0, now.begin() + y * kSize + x1 + 1);
            if (!whole)
                for (int x = x0; x <= x1; ++x)
                    if (now[y * kSize + x] == shown[y * kSize + x]) row[x - x0] = GifPalette::kUnchanged;
            ok = EGifPutLine(gif, row.data(), static_cast<int>(row.size())) == GIF_OK;
        }
        shown = now;
        return ok;
    });
    ok = EGifCloseFile(gif, &code) == GIF_OK && ok;
    if (!ok && error) {
        const char* why = GifErrorString(code);
        *error = "cannot write " + path + (why ? std::string(" (") + why + ")" : std::string());
    }
    return ok && file.Commit(error);
}

bool WriteWebp(const Sim& sim, const std::string& path, int frameMinutes, std::string* error) {
    WebPAnimEncoderOptions options;
    WebPConfig config;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&config)) {
        if (error) *error = "the WebP library cannot be used";
        return false;
    }
    options.anim_params.loop_count = 0;
    config.quality = 75;
    config.method = 1;  // a minute a frame makes many frames: favour speed
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(kSize, kSize, &options);
    bool ok = encoder != nullptr;
    int timestamp = 0;
    ForEachFrame(sim, frameMinutes, [&](int32_t, const MapPicture& p, int delayMs) {
        WebPPicture frame;
        ok = ok && WebPPictureInit(&frame);
        if (!ok) return false;
        frame.width = kSize;
        frame.height = kSize;
        frame.use_argb = 1;
        const std::vector<uint8_t> rgb = PictureRgb(p);
        ok = WebPPictureImportRGB(&frame, rgb.data(), kSize * 3) && WebPAnimEncoderAdd(encoder, &frame, timestamp, &config);
        WebPPictureFree(&frame);
        timestamp += delayMs;
        return ok;
    });
    WebPData data;
    WebPDataInit(&data);
    ok = ok && WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr) && WebPAnimEncoderAssemble(encoder, &data);
    if (encoder) WebPAnimEncoderDelete(encoder);
    if (ok) {
        ok = WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data.bytes), data.size), error);
    } else if (error) {
        *error = "cannot make the WebP animation " + path;
    }
    WebPDataClear(&data);
    return ok;
}

}  // namespace

bool WriteAnimation(const Sim& sim, const std::string& path, int frameMinutes, std::string* error) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    frameMinutes = std::max(frameMinutes, 1);
    if (ext == ".gif") return WriteGif(sim, path, frameMinutes, error);
    if (ext == ".webp") return WriteWebp(sim, path, frameMinutes, error);
    if (error) *error = "the animation must be a .gif or .webp file, not " + path;
    return false;
}

}  // namespace torvex
