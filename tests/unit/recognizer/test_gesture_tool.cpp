// brightwick-gesture's contract, driven through its library entry point.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tools/gesture/GestureTool.h"

namespace {

using nlohmann::json;

struct ToolRun {
    int status;
    std::string out, err;
};

ToolRun run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = bwtool::runGestureTool(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::vector<json> lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

const char* kCheck =
    R"({"id": "a", "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})";
const char* kCaret =
    R"({"id": {"n": 7}, "points": [[241,621],[330,500],[414,373],[500,500],[588,625]]})";
const char* kLevel = R"({"points": [[0,5],[10,5],[20,5],[30,5],[40,5]]})";

TEST(GestureTool, RecognizeAnswersEveryGoodLineAndReportsBadOnes) {
    const std::string input = std::string(kCheck) + "\n" + "{not json\n" + "\n" + kCaret + "\n" +
                              R"({"points": [[1,2],[3]]})" + "\n" + kLevel + "\n" + R"({"id": 3})" +
                              "\n";
    const ToolRun r = run({"recognize", "-"}, input);
    EXPECT_EQ(r.status, 1);
    const auto answers = lines(r.out);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["id"], "a");
    EXPECT_EQ(answers[0]["shape"], 3);
    EXPECT_EQ(answers[1]["id"], json({{"n", 7}}));
    EXPECT_EQ(answers[1]["shape"], 2);
    EXPECT_TRUE(answers[2]["id"].is_null());
    EXPECT_EQ(answers[2]["name"], "Unknown");
    EXPECT_EQ(answers[2]["shape"], 0);
    EXPECT_EQ(answers[2]["score"], 1.0);
    // Bad lines are named by number; the recognizer's own line goes to the error stream too.
    EXPECT_NE(r.err.find("line 2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 5:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 7:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 3:"), std::string::npos) << r.err;  // a blank line is skipped
    EXPECT_NE(r.err.find("Couldn't find a good match."), std::string::npos);
}

TEST(GestureTool, ScoresCarry17DigitsAndFreshAgreesWithKept) {
    const std::string input = std::string(kCheck) + "\n" + kCaret + "\n";
    const ToolRun kept = run({"recognize"}, input);
    const ToolRun fresh = run({"recognize", "--fresh", "-"}, input);
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.out, fresh.out);
    // "score": 4.0437364447542006 style: 17 significant digits, exact round trip.
    const std::string& text = kept.out;
    const auto at = text.find("\"score\": ") + 9;
    const std::string digits = text.substr(at, text.find(',', at) - at);
    std::size_t significant = 0;
    for (char c : digits) significant += std::isdigit(static_cast<unsigned char>(c)) != 0;
    EXPECT_GE(significant, 16u) << digits;
    EXPECT_EQ(lines(text)[0]["score"].get<double>(), std::stod(digits));
}

TEST(GestureTool, MethodIsPassedThrough) {
    const ToolRun golden = run({"recognize", "--method", "golden"}, std::string(kCaret) + "\n");
    const ToolRun protractor = run({"recognize"}, std::string(kCaret) + "\n");
    const double g = lines(golden.out)[0]["score"];
    const double p = lines(protractor.out)[0]["score"];
    EXPECT_LE(g, 1.0);  // 1 - distance / half diagonal
    EXPECT_NE(g, p);
}

TEST(GestureTool, TemplatesListTheRawDrawings) {
    const auto uni = lines(run({"templates"}).out);
    ASSERT_EQ(uni.size(), 41u);
    EXPECT_EQ(uni[0]["name"], "c");
    EXPECT_EQ(uni[40]["name"], "star");
    EXPECT_EQ(uni[1]["points"][0], json({241.0, 621.0}));  // the caret starts where it should
    const auto multi = lines(run({"templates", "--multistroke"}).out);
    ASSERT_EQ(multi.size(), 6u);
    EXPECT_EQ(multi[4]["name"], "I");
    EXPECT_EQ(multi[4]["strokes"].size(), 3u);
}

TEST(GestureTool, EvalCountsShapes) {
    const std::string input =
        R"({"shape": 3, "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})"
        "\n"
        R"({"shape": 18, "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})"
        "\n" +
        std::string(kCaret) + "\n";
    const ToolRun r = run({"eval", "-"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("overall 1/2 50.00%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("triangle -> "), std::string::npos) << r.out;
}

TEST(GestureTool, BadUsageExitsTwo) {
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"frobnicate"}).status, 2);
    EXPECT_EQ(run({"recognize", "--method"}).status, 2);
    EXPECT_EQ(run({"eval"}).status, 2);
    const ToolRun missing = run({"recognize", "/no/such/file.jsonl"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/no/such/file.jsonl"), std::string::npos);
}

TEST(GestureTool, BenchReportsAgreement) {
    const ToolRun r = run({"bench", "-"}, std::string(kCheck) + "\n" + kCaret + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string last = r.out.substr(r.out.rfind('{'));
    const json summary = json::parse(last);
    EXPECT_EQ(summary["strokes"], 2);
    EXPECT_EQ(summary["same_answers"], true);
}

}  // namespace
