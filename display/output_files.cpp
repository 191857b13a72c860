// Output files written all-or-nothing: staged beside their places, checked down to the disk, and
// renamed only when every file of a command's set has been written; never over the command's inputs.
#include "display/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace torvex {

namespace fs = std::filesystem;

namespace {

// The mode a new file gets from the user's umask, read without changing it (umask() would, for
// every thread).
mode_t NewFileMode() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
    return 0644;
}

std::string Why(int err) { return std::strerror(err); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Forces a file (or a folder's entries) to the disk.
bool SyncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_DIRECTORY : 0) | O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some file systems cannot sync a folder
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

fs::path FolderOf(const fs::path& p) { return p.has_parent_path() ? p.parent_path() : fs::path("."); }

// The place the bytes go: a link is followed, so that the file it leads to is replaced, not the link.
fs::path Target(const std::string& path) {
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec) return real;
    }
    return path;
}

}  // namespace

bool OutputFiles::IdentityOf(const std::string& path, Identity* id) {
    const fs::path p = Target(path);
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
        *id = {st.st_dev, st.st_ino, {}};
        return true;
    }
    if (::stat(FolderOf(p).c_str(), &st) != 0) return false;
    *id = {st.st_dev, st.st_ino, p.filename().string()};
    return true;
}

void OutputFiles::Input(const std::string& path, const std::string& what) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) inputs_.push_back({{st.st_dev, st.st_ino, {}}, what});
}

bool OutputFiles::CheckFile(const std::string& path, Identity* id, std::string* error) const {
    auto fail = [&](const std::string& why) {
        if (error) *error = "cannot write " + path + ": " + why;
        return false;
    };
    const fs::path p = Target(path);
    std::error_code ec;
    if (path.empty() || p.filename().empty() || p.filename() == "." || p.filename() == ".." || fs::is_directory(p, ec))
        return fail("it is a folder, not a file");
    const fs::file_status status = fs::status(p, ec);
    const bool exists = fs::exists(status);
    if (exists && !fs::is_regular_file(status)) return fail("it is a device or a pipe, not a file");
    const fs::path folder = FolderOf(p);
    if (!fs::is_directory(folder, ec)) return fail("the folder " + folder.string() + " does not exist");
    if (::access(folder.c_str(), W_OK) != 0) return fail("the folder " + folder.string() + " is not writable");
    if (exists && ::access(p.c_str(), W_OK) != 0) return fail("the file is not writable");
    if (!IdentityOf(path, id)) return fail(Why(errno));
    for (const Known& in : inputs_)
        if (in.id == *id) return fail("it is " + in.what + ", which this command reads");
    for (const Entry& e : entries_)
        if (e.id == *id) return fail("it is also the output " + e.path);
    return true;
}

bool OutputFiles::Check(const std::string& path, std::string* error) const {
    Identity id;
    return CheckFile(path, &id, error);
}

bool OutputFiles::Check(const std::vector<std::string>& paths, std::string* error) const {
    std::vector<Identity> seen(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty()) continue;
        Identity id;
        if (!CheckFile(paths[i], &id, error)) return false;
        for (size_t j = 0; j < i; ++j)
            if (!paths[j].empty() && seen[j] == id) {
                if (error) *error = "cannot write " + paths[i] + ": it is also the output " + paths[j];
                return false;
            }
        seen[i] = id;
    }
    return true;
}

std::string OutputFiles::Stage(const std::string& path, std::string* error) {
    Identity id;
    if (!CheckFile(path, &id, error)) return {};
    const fs::path p = Target(path);
    const std::string suffix = ".partial" + p.extension().string();
    std::string stage = (FolderOf(p) / ("." + p.stem().string() + "-XXXXXX" + suffix)).string();
    // Made exclusively under a name of its own, so that no two writers (nor a link someone left
    // there) share a stage.
    const int fd = ::mkostemps(stage.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) {
        if (error) *error = "cannot write " + path + ": " + Why(errno);
        return {};
    }
    struct stat st {};
    const mode_t mode = ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode();
    ::fchmod(fd, mode);
    ::close(fd);
    entries_.push_back({path, stage, id});
    return stage;
}

bool OutputFiles::Write(const std::string& path, std::string_view bytes, std::string* error) {
    const std::string stage = Stage(path, error);
    if (stage.empty()) return false;
    const int fd = ::open(stage.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    bool ok = fd >= 0 && WriteAll(fd, bytes) && (durable_ == Durable::No || ::fsync(fd) == 0);
    int err = errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok && error) *error = "cannot write " + path + ": " + Why(err);
    return ok;
}

bool OutputFiles::Commit(std::string* error) {
    for (const Entry& e : entries_)
        if (durable_ == Durable::Yes && !SyncPath(e.stage, false)) {
            if (error) *error = "cannot write " + e.path + ": " + Why(errno);
            Discard();
            return false;
        }
    while (!entries_.empty()) {
        const Entry& e = entries_.front();
        std::error_code ec;
        fs::rename(e.stage, Target(e.path), ec);
        if (ec) {
            if (error) *error = "cannot write " + e.path + ": " + ec.message();
            Discard();
            return false;
        }
        if (durable_ == Durable::Yes) SyncPath(FolderOf(Target(e.path)).string(), true);
        entries_.erase(entries_.begin());
    }
    return true;
}

void OutputFiles::Discard() {
    for (const Entry& e : entries_) ::unlink(e.stage.c_str());
    entries_.clear();
}

std::string OutputFiles::RealNames(std::string message) const {
    for (const Entry& e : entries_)
        for (size_t at; (at = message.find(e.stage)) != std::string::npos;) message.replace(at, e.stage.size(), e.path);
    return message;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error, Durable durable) {
    OutputFiles file(durable);
    return file.Write(path, bytes, error) && file.Commit(error);
}

bool FlushOutput(std::ostream& out, std::string* error) {
    errno = 0;
    bool ok = static_cast<bool>(out.flush());
    // std::cout hands its bytes to stdio, whose buffer may still hold them.
    if (&out == &std::cout && (std::fflush(stdout) != 0 || std::ferror(stdout))) ok = false;
    if (!ok && error)
        *error = std::string("cannot write the standard output (") +
                 (errno ? Why(errno) : std::string("it took only part of what was written")) + ")";
    return ok;
}

int FinishOutput(std::string_view program, int status, std::ostream& out, std::ostream& err) {
    std::string error;
    if (FlushOutput(out, &error)) return status;
    err << program << ": " << error << "\n";
    return status ? status : 1;
}

}  // namespace torvex
