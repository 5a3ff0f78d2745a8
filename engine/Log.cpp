/*
 * Formats a printf-style message into one string and hands it to a process-wide sink, or to stderr
 * while that sink is empty.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>

namespace bw {
namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
}  // namespace

void logMessage(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass uses up the list it reads, so it gets a copy and args stays fresh for the
    // writing pass.
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (needed > 0) {
        line.resize(static_cast<std::size_t>(needed) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(needed));
    }
    va_end(args);
    if (sink()) {
        sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void setLogSink(LogSink s) {
    sink() = std::move(s);
}

ScopedLogCapture::ScopedLogCapture() : previous_(sink()) {
    sink() = [this](std::string_view line) { lines_.emplace_back(line); };
}

ScopedLogCapture::~ScopedLogCapture() {
    // Nested captures must end in reverse order, since each puts back the sink it found.
    sink() = std::move(previous_);
}

bool ScopedLogCapture::contains(std::string_view text) const {
    for (const auto& line : lines_)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace bw
