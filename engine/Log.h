// The engine's one log function. Lines go to stderr unless a sink is installed (the web host
// sends them to the console; tests capture them with ScopedLogCapture).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace bw {

// printf-style; one call is one line (no trailing newline needed).
void logMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

using LogSink = std::function<void(std::string_view line)>;
// Replaces the destination of every later line; an empty sink restores stderr.
void setLogSink(LogSink sink);

// Collects every line logged during its lifetime and restores the previous sink afterwards.
class ScopedLogCapture {
  public:
    ScopedLogCapture();
    ~ScopedLogCapture();
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;

  private:
    std::vector<std::string> lines_;
    LogSink previous_;
};

}  // namespace bw
