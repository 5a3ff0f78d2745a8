// brightwick-gesture's contract, driven through its library entry point.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <tuple>

#include "recognizer/ShapeTypes.h"
#include "tools/gesture/GestureTool.h"

namespace {

using nlohmann::json;

// Drives bwtool::runGestureTool in-process with arguments and an in-memory input stream, then
// compares exit status, output and error text. run() gathers those three into a ToolRun, and
// lines() turns output with one JSON value per line into values the tests can index. The statuses
// expected here are 0 for a finished run, 1 when some input lines were refused and the rest
// served, and 2 for bad usage, a bad drawings file or an unusable path. Tests that need files
// write them in a temporary directory named with the process id and remove it at the end.
struct ToolRun {
    int status;
    std::string out, err;
};

// The input defaults to empty, which suits calls that fail on their arguments or need no strokes.
// The texts are copied out of the local streams, so the result outlives them.
ToolRun run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = bwtool::runGestureTool(args, in, out, err);
    return {status, out.str(), err.str()};
}

// json::parse throws on anything that is not valid JSON, a blank line included, so stray text in
// the output fails the calling test. A final newline adds no extra element, because getline then
// finds nothing more to read.
std::vector<json> lines(const std::string& text) {
    std::vector<json> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(json::parse(line));
    return out;
}

const char* kCheck =
    R"({"id": "a", "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})";
// This id is an object rather than a string, which lets a test check that the tool hands back
// whatever JSON value the id held.
const char* kCaret =
    R"({"id": {"n": 7}, "points": [[241,621],[330,500],[414,373],[500,500],[588,625]]})";
// A stroke that never leaves one place: nothing to match.
const char* kOnePlace = R"({"points": [[5,5],[5,5],[5,5],[5,5],[5,5]]})";

TEST(GestureTool, RecognizeAnswersEveryGoodLineAndReportsBadOnes) {
    const std::string input = std::string(kCheck) + "\n" + "{not json\n" + "\n" + kCaret + "\n" +
                              R"({"points": [[1,2],[3]]})" + "\n" + kOnePlace + "\n" + R"({"id": 3})" +
                              "\n";
    const ToolRun r = run({"recognize", "-"}, input);
    EXPECT_EQ(r.status, 1);
    const auto answers = lines(r.out);
    // ASSERT rather than EXPECT, since the indexing below would run past the end of a shorter
    // vector.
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
    // One run leaves out the file name and the other gives "-", so equal output also shows that
    // the stream is the default input.
    const ToolRun kept = run({"recognize"}, input);
    const ToolRun fresh = run({"recognize", "--fresh", "-"}, input);
    EXPECT_EQ(kept.status, 0);
    EXPECT_EQ(kept.out, fresh.out);
    // "score": 4.0437364447542006 style: 17 significant digits, exact round trip.
    const std::string& text = kept.out;
    // The 9 skips the quoted key, the colon and the space. The cut runs to the next comma, so
    // another field has to follow the score.
    const auto at = text.find("\"score\": ") + 9;
    const std::string digits = text.substr(at, text.find(',', at) - at);
    // Counts every digit, a leading zero too: 4.0437364447542006 gives 17. The bound below is one
    // lower, so a score printed with 16 digits also passes. The cast is needed because isdigit is
    // undefined for negative char values.
    std::size_t significant = 0;
    for (char c : digits) significant += std::isdigit(static_cast<unsigned char>(c)) != 0;
    EXPECT_GE(significant, 16u) << digits;
    EXPECT_EQ(lines(text)[0]["score"].get<double>(), std::stod(digits));
}

TEST(GestureTool, MethodIsPassedThrough) {
    const ToolRun golden = run({"recognize", "--method", "golden"}, std::string(kCaret) + "\n");
    // No --method here, so this run uses the default. A different score for the same stroke shows
    // that the option reached the recognizer.
    const ToolRun protractor = run({"recognize"}, std::string(kCaret) + "\n");
    const double g = lines(golden.out)[0]["score"];
    const double p = lines(protractor.out)[0]["score"];
    EXPECT_LE(g, 1.0);  // 1 - distance / half diagonal
    EXPECT_NE(g, p);
}

TEST(GestureTool, TemplatesListTheRawDrawings) {
    const auto uni = lines(run({"templates"}).out);
    // A lower bound, because further drawings may follow the table's 41. It also guards the index
    // 40 below.
    ASSERT_GE(uni.size(), 41u);
    EXPECT_EQ(uni[0]["name"], "c");
    EXPECT_EQ(uni[40]["name"], "star");
    // The table's 41 first; the further drawings after them, marked.
    for (std::size_t i = 0; i < uni.size(); ++i) EXPECT_EQ(uni[i].contains("further"), i >= 41) << i;
    // The braces build the JSON array [241.0, 621.0]. The library compares integers and floats by
    // value, so it does not matter which form the tool prints.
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
    // The caret names no shape, so it is left out of the count without being an error. That leaves
    // two labelled strokes, one of them read as its label: 1/2 and status 0.
    const ToolRun r = run({"eval", "-"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("overall 1/2 50.00%"), std::string::npos) << r.out;
    // The stroke labelled 18 is the same check drawing, so the report must list a triangle that
    // was read as something else.
    EXPECT_NE(r.out.find("triangle -> "), std::string::npos) << r.out;
}

// Lines a fuzzer wrote: each is refused by number and the lines after it are still served.
TEST(GestureTool, HostileLinesAreRefusedByNumber) {
    // The id sits inside the line's object, so the whole line is one level deeper than the
    // argument: 63 brackets make 64 levels, the deepest accepted, and 64 make 65.
    const auto nested = [](int levels) {
        return R"({"id": )" + std::string(levels, '[') + std::string(levels, ']') +
               R"(, "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})";
    };
    // The padding is 5 * 1048576 = 5242880 characters in a field the recognizer has no use for, so
    // only the line's length can get it refused.
    const std::string tooLong =
        R"({"points": [[1,2],[3,4]], "pad": ")" + std::string(5u << 20, 'x') + "\"}";
    const std::string input = nested(80000) + "\n" +  // line 1: used to overflow the stack
                              nested(63) + "\n" +     // line 2: 64 levels with the object
                              nested(64) + "\n" +     // line 3: 65
                              tooLong + "\n" +        // line 4: 5 MiB
                              kCheck + "\n";          // line 5
    const ToolRun r = run({"recognize", "-"}, input);
    EXPECT_EQ(r.status, 1);
    const auto answers = lines(r.out);
    ASSERT_EQ(answers.size(), 2u) << r.err;
    EXPECT_EQ(answers[0]["id"].dump(), std::string(63, '[') + std::string(63, ']'));
    EXPECT_EQ(answers[1]["id"], "a");
    EXPECT_NE(r.err.find("line 1: nested deeper than 64"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 2:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 3: nested deeper than 64"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 4: longer than"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 5:"), std::string::npos) << r.err;
}

TEST(GestureTool, EvalRefusesShapesOutsideTheTable) {
    const std::string points = R"("points": [[300,500],[330,535],[360,570],[440,475],[520,380]])";
    std::string input;
    // 21 and 20 sit on either side of the upper limit. 4294967303 is 2^32 + 7 and
    // 18446744073709551623 is 2^64 + 7, so either would turn into 7 if cut to 32 or 64 bits. 7.0
    // is refused because it is not written as an integer.
    for (const char* shape :
         {"3", "4294967303", "99", "21", "-1", "20", "7.0", "18446744073709551623"})
        input += std::string("{\"shape\": ") + shape + ", " + points + "}\n";
    const ToolRun r = run({"eval", "-"}, input);
    EXPECT_EQ(r.status, 1);
    // Only the check (3) and the star (20) are scored: 4294967303 is not shape 7.
    EXPECT_NE(r.out.find("overall 1/2 "), std::string::npos) << r.out;
    // Report rows show the type in brackets, as in "l (19) 0/1", so a "(7)" would mean one of the
    // large numbers or 7.0 had been taken as shape 7.
    EXPECT_EQ(r.out.find("(7)"), std::string::npos) << r.out;
    for (int line : {2, 3, 4, 5, 7, 8})
        EXPECT_NE(r.err.find("line " + std::to_string(line) + ": \"shape\""), std::string::npos)
            << line << "\n"
            << r.err;
    EXPECT_NE(r.err.find("4294967303 is not a shape type (0 to 20)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 1:"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("line 6:"), std::string::npos) << r.err;
}

// A stream that serves one good line and then fails the way a disk does.
class FailingBuffer : public std::streambuf {
  public:
    // The get area points straight into first_, so the member must be filled before setg runs and
    // must not change afterwards.
    explicit FailingBuffer(std::string first) : first_(std::move(first)) {
        setg(first_.data(), first_.data(), first_.data() + first_.size());
    }

  protected:
    // Called once the first line has been used up. The stream's extraction functions catch the
    // exception and set badbit, so a getline loop simply stops, just as at the end of input. The
    // tool has to check the stream's state to tell the two apart.
    int_type underflow() override { throw std::runtime_error("read error"); }

  private:
    std::string first_;
};

TEST(GestureTool, UnreadableInputIsAnError) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bw-gesture-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A directory exists as a path but cannot be read as a file, so each command that takes input
    // must name it and say what is wrong instead of reporting an empty run.
    for (const char* command : {"recognize", "eval", "bench"}) {
        const ToolRun r = run({command, dir.string()});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find(dir.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("directory"), std::string::npos) << r.err;
    }
    std::filesystem::remove_all(dir);

    FailingBuffer buffer(std::string(kCheck) + "\n");
    std::istream in(&buffer);
    std::ostringstream out, err;
    EXPECT_NE(bwtool::runGestureTool({"recognize", "-"}, in, out, err), 0);
    EXPECT_EQ(lines(out.str()).size(), 1u);
    EXPECT_NE(err.str().find("cannot read the input after line 1"), std::string::npos) << err.str();
}

TEST(GestureTool, EvalBySubjectSplitsAtTheIdsFirstSeparator) {
    const std::string check = R"("points": [[300,500],[330,535],[360,570],[440,475],[520,380]])";
    std::string input;
    // (id, shape): the check stroke is right for shape 3 and wrong for shape 18.
    for (const auto& [id, shape] :
         std::vector<std::pair<std::string, int>>{{R"("ann/fast/check01")", 3},
                                                  {R"("ann/slow/check02")", 18},
                                                  {R"("bo:7")", 3},
                                                  {R"("bo\\slow")", 3},
                                                  {"12", 18},
                                                  {R"("cy")", 3}})
        input += "{\"id\": " + id + ", \"shape\": " + std::to_string(shape) + ", " + check + "}\n";
    // This stroke has no id at all and is expected under "(no id)". It brings the total to seven,
    // of which five are labelled 3 and therefore right.
    input += "{\"shape\": 3, " + check + "}\n";

    const ToolRun r = run({"eval", "--by-subject", "-"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("overall 5/7 "), std::string::npos) << r.out;
    // Five people; the mean weighs each once: (50 + 100 + 0 + 100 + 100) / 5.
    EXPECT_NE(r.out.find("by subject (5, mean 70.00%)"), std::string::npos) << r.out;
    // ann is right on the check and wrong on the stroke labelled triangle, which makes triangle
    // the lowest shape at 0%.
    EXPECT_NE(r.out.find("  ann 1/2 50.00%  lowest: triangle 0.00%"), std::string::npos) << r.out;
    // The ids "bo:7" and "bo\slow" both reduce to bo, so a colon and a backslash separate just as
    // a slash does.
    EXPECT_NE(r.out.find("  bo 2/2 100.00%"), std::string::npos) << r.out;
    // A numeric id is grouped under its digits, and an id without a separator, like cy below, is
    // used whole.
    EXPECT_NE(r.out.find("  12 0/1 0.00%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  cy 1/1 100.00%"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  (no id) 1/1 100.00%"), std::string::npos) << r.out;
    // The summary is the last line that starts with a brace. Searching for the newline and brace
    // together matters here, because the summary holds nested objects and a plain search for the
    // last brace would land inside it.
    const json summary = json::parse(r.out.substr(r.out.rfind("\n{") + 1));
    EXPECT_EQ(summary["per_subject"]["ann"]["strokes"], 2);
    // The summary gives rates as fractions of 1, while the text report gives percentages.
    EXPECT_EQ(summary["per_subject"]["ann"]["per_shape"]["check"], 1.0);
    EXPECT_EQ(summary["per_subject"]["bo"]["correct"], 2);

    // Lines that name their site count writers within it, and each site gets a line.
    std::string letters;
    // The writer is the part after the site, so apb/w1 owns two strokes, one right and one wrong.
    // The id kai-x/w3 starts with the letters of its site but has no separator after them, so its
    // writer is kai-x, cut at the first separator. Its site field still counts it under kai.
    for (const auto& [id, site, shape] : std::vector<std::tuple<std::string, std::string, int>>{
             {"apb/w1/1", "apb", 3}, {"apb/w1/2:mirrored", "apb", 18}, {"apb/w2/1", "apb", 3},
             {"kai/w1/1", "kai", 3}, {"kai-x/w3", "kai", 3}})
        letters += "{\"id\": \"" + id + "\", \"site\": \"" + site +
                   "\", \"shape\": " + std::to_string(shape) + ", " + check + "}\n";
    const ToolRun bySite = run({"eval", "--by-subject", "-"}, letters);
    EXPECT_NE(bySite.out.find("by subject (4, "), std::string::npos) << bySite.out;
    EXPECT_NE(bySite.out.find("  apb/w1 1/2 50.00%"), std::string::npos) << bySite.out;
    EXPECT_NE(bySite.out.find("  apb/w2 1/1 "), std::string::npos) << bySite.out;
    EXPECT_NE(bySite.out.find("  kai/w1 1/1 "), std::string::npos) << bySite.out;
    EXPECT_NE(bySite.out.find("  kai-x 1/1 "), std::string::npos) << "an id outside its site";
    // Sites are tallied over strokes, not as a mean of their writers: apb has 2 of 3 right,
    // 66.67%, where averaging 50% and 100% would give 75%.
    EXPECT_NE(bySite.out.find("by site (2):\n  apb 2/3 66.67%\n  kai 2/2 100.00%\n"),
              std::string::npos)
        << bySite.out;

    // Without the flag the report has no per-person part.
    const ToolRun plain = run({"eval", "-"}, input);
    EXPECT_EQ(plain.out.find("by subject"), std::string::npos) << plain.out;
    EXPECT_FALSE(json::parse(plain.out.substr(plain.out.rfind("\n{") + 1)).contains("per_subject"));
}

TEST(GestureTool, BadUsageExitsTwo) {
    EXPECT_EQ(run({}).status, 2);
    EXPECT_EQ(run({"frobnicate"}).status, 2);
    EXPECT_EQ(run({"recognize", "--method"}).status, 2);
    // eval needs its input named, unlike recognize, which falls back to the stream when no file is
    // given.
    EXPECT_EQ(run({"eval"}).status, 2);
    const ToolRun missing = run({"recognize", "/no/such/file.jsonl"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("/no/such/file.jsonl"), std::string::npos);
}

TEST(GestureTool, BenchReportsAgreement) {
    const ToolRun r = run({"bench", "-"}, std::string(kCheck) + "\n" + kCaret + "\n");
    EXPECT_EQ(r.status, 0) << r.err;
    // The last brace opens the summary only because that object has no objects nested in it.
    const std::string last = r.out.substr(r.out.rfind('{'));
    const json summary = json::parse(last);
    EXPECT_EQ(summary["strokes"], 2);
    EXPECT_EQ(summary["same_answers"], true);
}

// An odd zigzag, two hand-drawn copies of it, and the shape the built-in drawings do not read
// it as: a writer who keeps the first copy as that shape is read right on the second.
struct Zigzag {
    std::string first, second;
    // The type number both strokes are labelled with, from 1 to 20.
    int wanted = 0;
};

// extraFields is pasted directly after the id, so it must be empty or start with a comma.
Zigzag zigzag(const std::string& idPrefix, const std::string& extraFields) {
    // dx shifts only the x of the first point and the y of the last. With 6 the stroke starts at
    // (106,400) and ends at (330,336), close to the first copy but not equal to it.
    const auto line = [&](const std::string& id, int dx, int shape) {
        return "{\"id\": \"" + id + "\"" + extraFields + ", \"shape\": " + std::to_string(shape) +
               ", \"points\": [[" + std::to_string(100 + dx) + ",400],[140,350],[180,300],[160,360]," +
               "[140,420],[200,365],[260,310],[230,380],[200,450],[265,390],[330," +
               std::to_string(330 + dx) + "]]}";
    };
    // Asks the tool how the built-in drawings read the zigzag. The label 1 is only a placeholder,
    // and at(0) throws if no answer came back.
    const json answer = lines(run({"recognize", "-"}, line("probe", 0, 1)).out).at(0);
    Zigzag z;
    // Gives a valid type that differs from the answer: 0 becomes 1, 3 becomes 4 and 20 wraps round
    // to 1. The built-in reading of the first copy is therefore wrong by construction.
    z.wanted = answer["shape"].get<int>() % 20 + 1;
    z.first = line(idPrefix + "1", 0, z.wanted);
    z.second = line(idPrefix + "2", 6, z.wanted);
    return z;
}

TEST(GestureTool, PersonalScoresEachWriterOnTheStrokesTheyDidNotKeep) {
    // Both ids share the writer part, so the tool sees one writer with two strokes: the first can
    // be kept and the second scored.
    const Zigzag a = zigzag("aaa/writer1/", ", \"site\": \"aaa\"");
    const std::string input = a.first + "\n" + a.second + "\n" + kCheck + "\n";
    const ToolRun r = run({"personal", "-"}, input);
    EXPECT_EQ(r.status, 0) << r.err;
    // The letters' writers are SITE/WRITER; the check's id "a" is a writer of one stroke, all
    // of it kept, so nobody scores it.
    EXPECT_NE(r.out.find("  aaa/writer1 1 1 0.00% 100.00%"), std::string::npos) << r.out;
    const json summary = json::parse(r.out.substr(r.out.rfind('{')));
    // With a single scored writer, the means and the worst rate are all that writer's own: 0
    // before keeping the stroke and 1 after.
    EXPECT_EQ(summary["writers"], 1);
    EXPECT_EQ(summary["mean_before"], 0.0);
    EXPECT_EQ(summary["mean_after"], 1.0);
    EXPECT_EQ(summary["worst_after"], 1.0);
}

TEST(GestureTool, ExtraDrawingsJoinEvalAndBench) {
    const Zigzag z = zigzag("s01/", "");
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bw-extra-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string extra = (dir / "mine.jsonl").string();
    {
        json first = json::parse(z.first);
        // The temporary stream closes at the end of the statement, so the drawing is on disk
        // before the tool opens the file.
        std::ofstream(extra) << json{{"name", DollarRecognizer::shapeNameOfType(z.wanted)},
                                     {"points", first["points"]}}
                                    .dump()
                             << "\n";
    }
    // Drops the final newline so that the last remaining one marks the start of the summary line,
    // then reads the accuracy from it.
    const auto accuracy = [](const ToolRun& r) {
        const std::string text = r.out.substr(0, r.out.size() - 1);
        return json::parse(text.substr(text.rfind('\n') + 1))["accuracy"].get<double>();
    };
    // The same stroke is scored without and with the extra drawing, so the change from 0 to 1 can
    // only come from that drawing.
    EXPECT_EQ(accuracy(run({"eval", "-"}, z.second + "\n")), 0.0);
    EXPECT_EQ(accuracy(run({"eval", "--extra", extra, "-"}, z.second + "\n")), 1.0);
    const ToolRun bench = run({"bench", "--extra", extra, "-"}, z.second + "\n" + kCheck + "\n");
    EXPECT_EQ(bench.status, 0) << bench.err;
    EXPECT_NE(bench.out.find("\"same_answers\": true"), std::string::npos);

    // A drawing that could not be kept is named by its line, and nothing runs.
    std::ofstream(extra) << R"({"name": "m1", "points": [[1,2],[3,4],[5,6],[7,8],[9,9]]})" << "\n";
    const ToolRun bad = run({"eval", "--extra", extra, "-"}, z.second + "\n");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("line 1: \"m1\" is not a shape"), std::string::npos) << bad.err;
    // recognize does not take --extra, so this is a usage error whatever the file holds.
    EXPECT_EQ(run({"recognize", "--extra", extra, "-"}, kCheck).status, 2);
    std::filesystem::remove_all(dir);
}

// --drawings puts a set of drawings in place of the built-in ones: each both ways round unless
// it says "reverse": false.
TEST(GestureTool, EvalWithDrawingsInPlaceOfTheBuiltInOnes) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bw-drawings-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "drawings.jsonl").string();
    // An L (down, then right) and a v. An L drawn backwards is exactly the L's reversed twin,
    // so it is read as an L while the L is loaded both ways, and as the v once it is one way.
    const std::string backwardsL = R"({"shape": 19, "points": [[100,100],[50,100],[0,100],[0,50],[0,0]]})";
    const std::string check = R"({"shape": 3, "points": [[300,500],[330,535],[360,570],[440,475],[520,380]]})";
    // Each pass rewrites the file, because opening an ofstream truncates it. The first pass loads
    // the L both ways and expects 1/1, the second loads it one way and expects 0/1.
    for (const bool oneWay : {false, true}) {
        std::ofstream(file) << R"({"name": "v", "points": [[0,0],[50,100],[100,0]]})" << "\n"
                            << R"({"name": "l", "points": [[0,0],[0,100],[100,100]])"
                            << (oneWay ? R"(, "reverse": false})" : "}") << "\n";
        const ToolRun r = run({"eval", "--drawings", file, "-"}, backwardsL + "\n" + check + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(oneWay ? "l (19) 0/1" : "l (19) 1/1"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("check (3) 0/1"), std::string::npos) << r.out;  // no check drawing
    }

    // The refused drawings are a name that already carries the reverse suffix, a name that is no
    // shape, and a stroke with a single point.
    for (const char* bad : {R"({"name": "v_reverse", "points": [[0,0],[5,9],[10,0]]})",
                            R"({"name": "vee", "points": [[0,0],[5,9],[10,0]]})",
                            R"({"name": "v", "points": [[0,0]]})"}) {
        std::ofstream(file) << bad << "\n";
        const ToolRun refused = run({"eval", "--drawings", file, "-"}, check + "\n");
        EXPECT_EQ(refused.status, 2) << bad;
        EXPECT_NE(refused.err.find("line 1: "), std::string::npos) << refused.err;
    }
    EXPECT_EQ(run({"bench", "--drawings", file, "-"}, check + "\n").status, 2);
    std::filesystem::remove_all(dir);
}

// --crossing-ratio takes the second look with the drawings of --drawings: a c carried back
// across itself is read as the c without it and as the f with a wide enough ratio.
TEST(GestureTool, EvalWithDrawingsTakesTheSecondLookWithTheRatioGiven) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bw-second-look-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "drawings.jsonl").string();
    std::ofstream(file)
        << R"({"name": "c", "points": [[71,-71],[0,-100],[-71,-71],[-100,0],[-71,71],[0,100],[71,71]]})"
        << "\n"
        << R"({"name": "f", "points": [[150,20],[110,0],[80,20],[80,300],[40,150],[150,150]]})"
        << "\n";
    // The first seven points are the c drawing itself. The last three run back to the left and
    // cross its left side near (-87, 33), ending outside it at x = -140. The label 10 is f.
    const std::string crossing =
        R"({"shape": 10, "points": [[71,-71],[0,-100],[-71,-71],[-100,0],[-71,71],[0,100],)"
        R"([71,71],[0,54],[-70,37],[-140,20]]})";
    const ToolRun without = run({"eval", "--drawings", file, "-"}, crossing + "\n");
    EXPECT_NE(without.out.find("f (10) 0/1"), std::string::npos) << without.out << without.err;
    const ToolRun with = run({"eval", "--drawings", file, "--crossing-ratio", "100", "-"},
                             crossing + "\n");
    EXPECT_NE(with.out.find("f (10) 1/1"), std::string::npos) << with.out << with.err;
    // A missing value, a word, a negative number, and a ratio given without --drawings are all
    // usage errors.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"eval", "--drawings", file, "--crossing-ratio"},
          {"eval", "--drawings", file, "--crossing-ratio", "wide", "-"},
          {"eval", "--drawings", file, "--crossing-ratio", "-1", "-"},
          {"eval", "--crossing-ratio", "1.2", "-"}}) {
        EXPECT_EQ(run(bad, crossing + "\n").status, 2) << bad.back();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
