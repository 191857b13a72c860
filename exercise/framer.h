// The exercise protocol's line framer: a connection's byte stream cut into message lines, each
// held to the protocol's size limit.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace torvex::exercise {

// Sizes of one message, its line feed included.
constexpr size_t kMaxMessageBytes = size_t{8} << 20;
constexpr size_t kMaxSmallMessageBytes = size_t{1} << 20;  // status, and the console's all but welcome

// Cuts a byte stream into lines. Only the line being received is held, and never more than the
// limit: once a line passes it the framer faults and takes nothing more.
class LineFramer {
public:
    explicit LineFramer(size_t maxLineBytes = kMaxMessageBytes) : max_(maxLineBytes) {}
    // False once faulted (now or before).
    bool Feed(const char* data, size_t size);
    bool Feed(std::string_view bytes) { return Feed(bytes.data(), bytes.size()); }
    // The next complete line, without its line feed.
    bool Next(std::string& line);
    bool Faulted() const { return !fault_.empty(); }
    const std::string& Fault() const { return fault_; }
    size_t Pending() const { return partial_.size(); }
    // A new connection: forget everything.
    void Reset();

private:
    size_t max_;
    std::string partial_;
    std::deque<std::string> lines_;
    std::string fault_;
};

// "9 MiB", "1,048,577 bytes": sizes in the protocol's reasons.
std::string SizeText(size_t bytes);

}  // namespace torvex::exercise
