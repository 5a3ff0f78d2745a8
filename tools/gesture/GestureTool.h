// brightwick-gesture as a library: the command line is parsed and run against given streams so
// tests can drive it without a process. main.cpp only forwards argv and the standard streams.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace bwtool {

// Runs one command ("recognize", "templates", "eval", "bench"); returns the exit status.
// `in` serves "-" (and a missing FILE) for the commands that read strokes.
int runGestureTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace bwtool
