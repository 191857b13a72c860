// Loading a lesson: reading the file, the map copy, and the Open Lesson and Reset commands.
#include "lesson/lesson.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "base/input_file.h"
#include "base/terrain.h"
#include "display/bmp.h"
#include "display/map_image.h"
#include "fire/fire_step.h"
#include "fire/grid.h"
#include "lesson/file_kind.h"
#include "lesson/state.h"

namespace torvex {

namespace {

namespace fs = std::filesystem;

// The largest file the layout can describe; anything after the map and its elevations is ignored,
// so a file picked by mistake is never read further than this.
constexpr uintmax_t kMaxLessonBytes = 26 + 2 + uintmax_t(kMaxClasses) * 90 + 2 +
                                      uintmax_t(kMaxResources) * (60 + 32767) + 2 +
                                      uintmax_t(kMaxEvents) * (22 + 2 * 32767) + kMapBitmapBytes +
                                      kElevationBlockBytes;

}  // namespace

uint64_t MaxLessonFileBytes() { return kMaxLessonBytes + (1u << 20); }

namespace {

bool ReadWholeFile(const std::string& name, std::vector<uint8_t>* out, std::string* why) {
    std::error_code ec;
    fs::file_status st = fs::status(name, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        *why = "the file cannot be read (" + ec.message() + ")";
        return false;
    }
    if (!fs::exists(st)) {
        *why = "the file does not exist";
        return false;
    }
    if (fs::is_directory(st)) {
        *why = "it is a folder, not a file";
        return false;
    }
    if (std::string refused = InputRefusal(name, MaxLessonFileBytes()); !refused.empty()) {
        *why = "it " + refused;
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        *why = std::string("the file cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    out->clear();
    char chunk[65536];
    while (in && out->size() < kMaxLessonBytes) {
        size_t want = static_cast<size_t>(std::min<uintmax_t>(sizeof chunk, kMaxLessonBytes - out->size()));
        in.read(chunk, static_cast<std::streamsize>(want));
        const auto* bytes = reinterpret_cast<const uint8_t*>(chunk);  // one copy, not a conversion per character
        out->insert(out->end(), bytes, bytes + in.gcount());
    }
    if (in.bad()) {
        *why = "the file cannot be read";
        return false;
    }
    return true;
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the map to a temporary name beside Current.Fue and renames it over, so the file is
// always either the previous map or the new one, never half of one.
bool WriteMapCopy(const std::vector<uint8_t>& bitmap, MapCopy copy, std::string* path, std::string* why) {
    const std::string dir = MapCacheDir();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        *why = "the map copy cannot be written: the folder " + dir + " cannot be made (" + ec.message() + ")";
        return false;
    }
    const std::string final = (fs::path(dir) / "Current.Fue").string();
    // A name of its own for each write: runs on other threads may be writing theirs.
    std::string temp = final + ".part-XXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd >= 0 && ::fchmod(fd, 0644) != 0) {
        ::close(fd);
        ::unlink(temp.c_str());
        fd = -1;
    }
    if (fd < 0) {
        *why = "the map copy " + final + " cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    bool ok = WriteAll(fd, bitmap) && (copy == MapCopy::Scratch || ::fsync(fd) == 0);
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        fs::rename(temp, final, ec);
        if (ec) {
            ok = false;
            err = ec.value();
        }
    }
    if (!ok) {
        ::unlink(temp.c_str());
        *why = "the map copy " + final + " cannot be written (" + std::strerror(err) + ")";
        return false;
    }
    *path = final;
    return true;
}

// The common end of Open Lesson and Reset once the file has been read.
void LessonReady(LessonState& sim) {
    sim.ui.SetEnabled(Control::mnuShow, true);
    sim.ui.SetText(Control::lblMsg, "Click [ >] to start");
    sim.run.LessonLoaded = kTrue;
    sim.run.RunState = "STOP";
}

bool IsFile(const std::string& name) {
    std::error_code ec;
    return !name.empty() && fs::is_regular_file(name, ec);
}

}  // namespace

std::string MapCacheDir() {
    if (const char* d = std::getenv("TORVEX_MAP_DIR"); d && *d) return d;
    if (const char* d = std::getenv("XDG_CACHE_HOME"); d && *d) return std::string(d) + "/torvex";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.cache/torvex";
}

namespace {

// Makes checked lesson bytes the current lesson; received: the bytes themselves are kept for Reset.
bool TakeLesson(LessonState& sim, const std::string& name, const std::vector<uint8_t>* bytes, std::string why,
                MapCopy copy, bool received) {
    // Everything is read and checked before anything current is touched.
    std::optional<LessonFile> file;
    std::string mapPath;
    if (bytes) {
        file = ParseLesson(*bytes, &why);
        if (!file)
            if (std::string other = OtherKind(*bytes, FileKind::Lesson); !other.empty()) why = "it " + other;
    }
    if (file && copy == MapCopy::None) mapPath = name;
    if (!file || (copy != MapCopy::None && !WriteMapCopy(file->MapBitmap, copy, &mapPath, &why))) {
        sim.ui.MessageBox("Cannot open lesson " + name + ": " + why);
        return false;
    }

    sim.run.RunState = "STOP";
    if (sim.abandonDeployment) sim.abandonDeployment();
    Lesson& lesson = sim.lesson;
    if (received) {
        if (&lesson.Bytes != bytes) lesson.Bytes = *bytes;
    } else {
        lesson.Bytes = {};
    }
    lesson.Conditions = file->Conditions;
    lesson.ScenarioEvents = std::move(file->Events);
    lesson.MapBitmap = std::move(file->MapBitmap);
    lesson.Elevation = std::move(file->Elevation);
    lesson.MapFilePath = mapPath;
    // The ground is in place before the map is drawn and the run prepared: both read it.
    sim.terrain = lesson.Elevation.empty()
                      ? Terrain{}
                      : MakeTerrain(lesson.Elevation, kElevationSide, kElevationSide, ReadBmp8(lesson.MapBitmap)->CellSize());
    // The classes live only as long as the roster build needs them.
    if (sim.buildRoster) sim.buildRoster(file->Classes, file->Resources);
    file.reset();

    MakeAir(sim, lesson.MapFilePath, &lesson.MapBitmap);
    if (sim.initialiseRun) sim.initialiseRun();
    return true;
}

}  // namespace

bool ReadLesson(LessonState& sim, const std::string& name, MapCopy copy) {
    std::string why;
    std::vector<uint8_t> bytes;
    const bool read = ReadWholeFile(name, &bytes, &why);
    return TakeLesson(sim, name, read ? &bytes : nullptr, why, copy, false);
}

bool ReadLessonBytes(LessonState& sim, const std::vector<uint8_t>& bytes, const std::string& name, MapCopy copy) {
    return TakeLesson(sim, name, &bytes, {}, copy, true);
}

namespace {
void LoadChosenLesson(LessonState& sim, const std::string& name) {
    // The dialog may run while a fire step has yielded; the load waits for the step to return.
    RunWhenNoStep(sim, [name, &sim] {
        if (!ReadLesson(sim, name)) return;
        sim.ui.SetText(Control::frmAttack, "Torvex - " + name);
        sim.lesson.LessonPath = name;
        LessonReady(sim);
    });
}
}  // namespace

void OpenLesson(LessonState& sim) {
    std::string name;
    for (;;) {
        std::optional<std::string> chosen = sim.ui.OpenFileDialog("Open Lesson", "Fire Growth Lesson Files (*.fgl)");
        if (!chosen) return;
        name = Trim(*chosen);
        if (IsFile(name)) break;
        sim.ui.MessageBox("File <" + name + "> Not Found");
    }
    LoadChosenLesson(sim, name);
}

void OpenLessonFile(LessonState& sim, const std::string& name) {
    if (!IsFile(name)) {
        sim.ui.MessageBox("File <" + name + "> Not Found");
        return;
    }
    LoadChosenLesson(sim, name);
}

void OpenLessonBytes(LessonState& sim, std::vector<uint8_t> bytes, const std::string& name) {
    RunWhenNoStep(sim, [bytes = std::move(bytes), name, &sim] {
        if (!ReadLessonBytes(sim, bytes, name)) return;
        sim.ui.SetText(Control::frmAttack, "Torvex - " + name);
        sim.lesson.LessonPath = name;
        LessonReady(sim);
    });
}

void ResetLesson(LessonState& sim) {
    if (sim.lesson.LessonPath.empty()) return;
    RunWhenNoStep(sim, [&sim] {
        const std::string name = sim.lesson.LessonPath;
        if (name.empty()) return;
        // A received lesson is read again from its bytes: there is no file of it.
        const bool read = sim.lesson.Bytes.empty() ? ReadLesson(sim, name) : ReadLessonBytes(sim, sim.lesson.Bytes, name);
        if (!read) return;
        LessonReady(sim);
    });
}

}  // namespace torvex
