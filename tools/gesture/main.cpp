/*
 * Turns argv without the program name into strings for runGestureTool, whose status becomes the
 * exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/gesture/GestureTool.h"

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    std::vector<std::string> args(argv + 1, argv + argc);
    return bwtool::runGestureTool(args, std::cin, std::cout, std::cerr);
}
