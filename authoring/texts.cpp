// Small text forms the lesson builder shares.
#include "authoring/texts.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace torvex::lessontool {

std::string FloatText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string NumberText(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

std::string PadTo(std::string s, int width) {
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}

namespace {
constexpr int kMinutesPerDay = 1440;
}  // namespace

std::string ClockText(int32_t minute) {
    const int64_t m = minute;
    const int64_t day = (m >= 0 ? m / kMinutesPerDay : (m - kMinutesPerDay + 1) / kMinutesPerDay);
    const int64_t of = m - day * kMinutesPerDay;
    char hm[16];
    std::snprintf(hm, sizeof hm, "%02d:%02d", static_cast<int>(of / 60), static_cast<int>(of % 60));
    return day == 0 ? std::string(hm) : "day " + std::to_string(day + 1) + " " + hm;
}

std::optional<int32_t> ParseClock(const std::string& text) {
    std::string s = text;
    while (!s.empty() && s.front() == ' ') s.erase(s.begin());
    while (!s.empty() && s.back() == ' ') s.pop_back();
    int64_t day = 1;
    if (s.rfind("day ", 0) == 0) {
        size_t at = 4, digits = 0;
        day = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9' && digits < 4) day = day * 10 + (s[at++] - '0'), ++digits;
        if (digits == 0 || day < 1 || at >= s.size() || s[at] != ' ') return std::nullopt;
        s = s.substr(at + 1);
    }
    const size_t colon = s.find(':');
    if (colon == std::string::npos || colon == 0 || colon > 2 || s.size() != colon + 3) return std::nullopt;
    auto whole = [](const std::string& d) {
        int v = 0;
        for (char ch : d) {
            if (ch < '0' || ch > '9') return -1;
            v = v * 10 + (ch - '0');
        }
        return v;
    };
    const int h = whole(s.substr(0, colon)), mi = whole(s.substr(colon + 1));
    if (h < 0 || h > 23 || mi < 0 || mi > 59) return std::nullopt;
    return static_cast<int32_t>((day - 1) * kMinutesPerDay + h * 60 + mi);
}

}  // namespace torvex::lessontool
