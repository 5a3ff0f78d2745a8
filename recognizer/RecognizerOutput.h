// Where the recognizer's diagnostic lines go ("No templates loaded ...", "Couldn't find a good
// match.", ...): standard output unless a sink is installed. The gesture tool sends them to its
// error stream so its answers stay clean; tests capture them. Plain stdio, no iostreams, so the
// browser build stays small.
#pragma once

#include <functional>
#include <string_view>

namespace DollarRecognizer {

using OutputSink = std::function<void(std::string_view line)>;

// Replaces the destination of every later line; an empty sink restores standard output.
void setOutputSink(OutputSink sink);

// Writes one line (the line end is added) and flushes.
void writeOutputLine(std::string_view line);

}  // namespace DollarRecognizer
