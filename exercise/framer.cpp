// The exercise protocol's line framer.
#include "exercise/framer.h"

#include <cstring>

#include "base/json_fields.h"

namespace torvex::exercise {

bool LineFramer::Feed(const char* data, size_t size) {
    if (Faulted()) return false;
    const char* end = data + size;
    while (data < end) {
        const char* lf = static_cast<const char*>(std::memchr(data, '\n', static_cast<size_t>(end - data)));
        const size_t take = static_cast<size_t>((lf ? lf : end) - data);
        // A line's bytes with its line feed may reach the limit; one more is refused unheld.
        const size_t length = partial_.size() + take + 1;
        if (length > max_ && (lf || partial_.size() + take >= max_)) {
            fault_ = lf ? "message of " + SizeText(length) + " is over the " + SizeText(max_) + " limit"
                        : "message of more than " + SizeText(max_) + " is over the " + SizeText(max_) + " limit";
            partial_.clear();
            partial_.shrink_to_fit();
            lines_.clear();
            return false;
        }
        partial_.append(data, take);
        if (!lf) break;
        lines_.push_back(std::move(partial_));
        partial_.clear();
        data = lf + 1;
    }
    return true;
}

bool LineFramer::Next(std::string& line) {
    if (lines_.empty()) return false;
    line = std::move(lines_.front());
    lines_.pop_front();
    return true;
}

void LineFramer::Reset() {
    partial_.clear();
    lines_.clear();
    fault_.clear();
}

std::string SizeText(size_t bytes) {
    constexpr size_t kMiB = size_t{1} << 20;
    if (bytes % kMiB == 0 && bytes) return std::to_string(bytes / kMiB) + " MiB";
    if (bytes >= 10 * kMiB) return std::to_string((bytes + kMiB / 2) / kMiB) + " MiB";
    return GroupedDigits(bytes) + " bytes";
}

}  // namespace torvex::exercise
