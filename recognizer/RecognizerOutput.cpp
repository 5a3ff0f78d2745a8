/*
 * Sends each diagnostic line to one sink shared by the whole program, or to standard output while
 * that sink is empty.
 */
#include "recognizer/RecognizerOutput.h"

#include <cstdio>
#include <utility>

namespace DollarRecognizer {

namespace {
OutputSink& sink() {
    // Built on first use, so it is ready even during static initialisation.
    static OutputSink s;
    return s;
}
}  // namespace

void setOutputSink(OutputSink s) {
    sink() = std::move(s);
}

void writeOutputLine(std::string_view line) {
    if (const OutputSink& s = sink()) {
        s(line);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace DollarRecognizer
