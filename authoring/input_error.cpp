// Reading an input file whole, with the errors the tools tell apart.
#include "authoring/input_error.h"

#include <fstream>

namespace torvex::lessontool {

void CheckReadable(const std::filesystem::path& p) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) throw InputError(p.string() + ": is a folder, not a file");
    if (!std::ifstream(p, std::ios::binary)) throw UnreadableFile(p.string() + ": cannot be read");
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) throw InputError(p.string() + ": is a folder, not a file");
    std::ifstream in(p, std::ios::binary);
    if (!in) throw UnreadableFile(p.string() + ": cannot be read");
    // Through the stream, not its buffer: a failing read then sets the bad bit instead of throwing.
    std::vector<uint8_t> bytes;
    char chunk[65536];
    for (;;) {
        in.read(chunk, sizeof chunk);
        const auto* b = reinterpret_cast<const uint8_t*>(chunk);
        bytes.insert(bytes.end(), b, b + in.gcount());
        if (!in) break;
    }
    if (in.bad()) throw UnreadableFile(p.string() + ": cannot be read");
    return bytes;
}

}  // namespace torvex::lessontool
