// Input files refused by what they are and how large, before they are read.
#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

namespace torvex {

namespace {

// What a file of this mode is when it is not a regular file; empty when it is.
std::string NotAFile(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
    if (S_ISFIFO(mode)) return "is a pipe, not a file";
    if (S_ISSOCK(mode)) return "is a socket, not a file";
    return "is not a regular file";
}

std::string Refusal(const struct stat& st, uint64_t maxBytes) {
    if (std::string kind = NotAFile(st.st_mode); !kind.empty()) return kind;
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return "is " + ByteSizeText(static_cast<uint64_t>(st.st_size)) + ", more than the " + ByteSizeText(maxBytes) +
               " such a file may be";
    return {};
}

}  // namespace

std::string ByteSizeText(uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    uint64_t n = bytes;
    size_t unit = 0;
    // Rounded up, so a file just over a limit is never said to be the limit.
    for (;; ++unit) {
        n = n / 1024 + (n % 1024 != 0);
        if (n < 1024 || unit + 1 == std::size(units)) break;
    }
    return std::to_string(n) + " " + units[unit];
}

std::string InputRefusal(const std::string& path, uint64_t maxBytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return Refusal(st, maxBytes);
}

bool ReadInputFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& out, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    // Not blocking: a pipe put where the file was is refused below rather than waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(std::string("cannot be read (") + std::strerror(errno) + ")");
    struct stat st {};
    std::string refused = ::fstat(fd, &st) != 0 ? std::string("cannot be read (") + std::strerror(errno) + ")"
                                                : Refusal(st, maxBytes);
    std::vector<uint8_t> bytes;
    if (refused.empty()) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        // To the size taken, and one byte past it to see a file growing while it is read.
        for (;;) {
            if (done == bytes.size()) {
                if (bytes.size() > maxBytes) break;
                bytes.resize(bytes.size() + 1);
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                refused = std::string("cannot be read (") + std::strerror(errno) + ")";
                break;
            }
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        bytes.resize(done);
        if (refused.empty() && done > maxBytes) refused = "grew past " + ByteSizeText(maxBytes) + " while it was read";
    }
    ::close(fd);
    if (!refused.empty()) return fail(refused);
    out = std::move(bytes);
    return true;
}

}  // namespace torvex
