// Reading an input file whole, with the errors the tools tell apart.
#include "authoring/input_error.h"

#include <fstream>

#include "base/input_file.h"

namespace torvex::lessontool {

void CheckReadable(const std::filesystem::path& p) {
    if (std::string refused = InputRefusal(p.string(), UINT64_MAX); !refused.empty())
        throw InputError(p.string() + ": " + refused);
    if (!std::ifstream(p, std::ios::binary)) throw UnreadableFile(p.string() + ": cannot be read");
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p, uint64_t maxBytes) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (ReadInputFile(p.string(), maxBytes, bytes, &why)) return bytes;
    // Not a file, or too large: what the file is, not the disk, is at fault.
    if (why.rfind("cannot be read", 0) == 0) throw UnreadableFile(p.string() + ": cannot be read");
    throw InputError(p.string() + ": " + why);
}

}  // namespace torvex::lessontool
