// brightwick-gesture's JSON Lines input, read by its `recognize` command as from a file or a
// pipe. Whatever the lines hold, the tool finishes with status 0 (all lines read) or 1 (some
// refused, each named on the error stream), and every answer it writes is a JSON object with
// a name and a shape type.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "FuzzCheck.h"
#include "tools/gesture/GestureTool.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, err;
    const int status = bwtool::runGestureTool({"recognize", "-"}, in, out, err);
    BW_FUZZ_CHECK(status == 0 || status == 1, "an exit status other than 0 or 1");
    BW_FUZZ_CHECK((status == 1) == (err.str().find("line ") != std::string::npos),
                  "refused lines and the exit status disagree");
    std::istringstream answers(out.str());
    std::string line;
    while (std::getline(answers, line)) {
        const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        BW_FUZZ_CHECK(j.is_object(), "an answer line that is not a JSON object");
        BW_FUZZ_CHECK(j.contains("name") && j["name"].is_string(), "an answer without a name");
        BW_FUZZ_CHECK(j.contains("shape") && j["shape"].is_number_integer() &&
                          j["shape"].get<int>() >= 0 && j["shape"].get<int>() <= 20,
                      "an answer without a shape type of 0 to 20");
    }
    return 0;
}
