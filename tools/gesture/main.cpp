#include <iostream>
#include <string>
#include <vector>

#include "tools/gesture/GestureTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    // Answers keep their own stream on standard output: the tool sends std::cout (where the
    // recognizer writes its diagnostics) to standard error while it works.
    std::ostream answers(std::cout.rdbuf());
    std::vector<std::string> args(argv + 1, argv + argc);
    const int status = bwtool::runGestureTool(args, std::cin, answers, std::cerr);
    answers.flush();
    return status;
}
