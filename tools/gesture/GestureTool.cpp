// The commands of brightwick-gesture. Strokes arrive as JSON Lines in screen coordinates
// (y down), one object a line: {"id": any, "points": [[x, y], ...]}. Answers go out the same way.
// The recognizer's own diagnostic lines are sent to the error stream so the answers stay clean.
#include "tools/gesture/GestureTool.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/PersonalDrawings.h"
#include "recognizer/RecognizerOutput.h"
#include "recognizer/SampleGestures.h"
#include "recognizer/ShapeTypes.h"

namespace bwtool {

using DollarRecognizer::GeometricRecognizer;
using DollarRecognizer::Path2D;
using DollarRecognizer::RecognitionResult;
using nlohmann::json;

namespace {

constexpr const char* kUsage =
    "usage: brightwick-gesture <command> [options]\n"
    "  recognize [--method NAME] [--fresh] [FILE|-]   one answer line per stroke line\n"
    "  templates [--multistroke]                      the built-in drawings, in load order\n"
    "  eval [--method NAME] [--by-subject] FILE       accuracy over lines that carry \"shape\";\n"
    "                                                 --by-subject adds one line per person (the\n"
    "                                                 \"id\" up to its first '/', '\\' or ':'; on\n"
    "                                                 lines with a \"site\", SITE/WRITER) and one\n"
    "                                                 per site\n"
    "  bench [--method NAME] FILE                     time per stroke, kept vs fresh templates\n"
    "  personal [--method NAME] FILE                  a player who keeps their first stroke of\n"
    "                                                 each shape as their own drawing, scored on\n"
    "                                                 their other strokes: per writer before/after\n"
    "  eval and bench take --extra DRAWINGS: further drawings beside the built-in ones, one\n"
    "  {\"name\": SHAPE, \"points\": [[x, y], ...]} a line (kept as the game keeps a player's\n"
    "  own drawing, both directions)\n"
    "  eval takes --drawings DRAWINGS: drawings in place of the built-in ones, one\n"
    "  {\"name\": TEMPLATE, \"points\": [[x, y], ...]} a line, each loaded both directions\n"
    "  unless it carries \"reverse\": false; --crossing-ratio R takes the second look\n"
    "  (an f read as a c or a backward three) with the ratio fitted with them\n";

// Input limits: a stroke line is a few kilobytes, a hand-written id a level or two deep. Past
// these a line is refused before it is parsed, so a hostile file costs neither the stack (the
// id is copied recursively) nor gigabytes of memory.
constexpr std::size_t kMaxLineBytes = 4u << 20;
constexpr int kMaxNesting = 64;

struct Options {
    std::string method = "protractor";
    bool fresh = false;
    bool multistroke = false;
    bool bySubject = false;
    std::string file = "-";
    std::string extra;  // a file of personal drawings, for eval and bench
    std::string drawings;  // a file of drawings in place of the built-in ones, for eval
    std::optional<double> crossingRatio;  // the second look's ratio with --drawings
};

struct Stroke {
    std::size_t line = 0;
    json id;  // null when the line had none
    std::string site;  // empty when the line names none
    Path2D points;
    int expectedShape = 0;  // 0 when the line carries no "shape"
    bool hasSite = false;   // the letters' lines name their site; their ids are SITE/WRITER/...
};

// Sends the recognizer's diagnostic lines to another stream for as long as it lives.
class DiagnosticsTo {
  public:
    explicit DiagnosticsTo(std::ostream& to) {
        DollarRecognizer::setOutputSink([&to](std::string_view line) { to << line << '\n'; });
    }
    ~DiagnosticsTo() { DollarRecognizer::setOutputSink(nullptr); }
    DiagnosticsTo(const DiagnosticsTo&) = delete;
    DiagnosticsTo& operator=(const DiagnosticsTo&) = delete;
};

std::optional<Options> parseOptions(const std::vector<std::string>& args, bool takesFile,
                                    std::ostream& err) {
    Options o;
    bool haveFile = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--method") {
            if (i + 1 >= args.size()) {
                err << "brightwick-gesture: --method needs a name\n";
                return std::nullopt;
            }
            o.method = args[++i];
        } else if (a.rfind("--method=", 0) == 0) {
            o.method = a.substr(9);
        } else if (a == "--fresh") {
            o.fresh = true;
        } else if (a == "--multistroke") {
            o.multistroke = true;
        } else if (a == "--by-subject") {
            o.bySubject = true;
        } else if (a == "--extra") {
            if (i + 1 >= args.size()) {
                err << "brightwick-gesture: --extra needs a file of drawings\n";
                return std::nullopt;
            }
            o.extra = args[++i];
        } else if (a == "--drawings") {
            if (i + 1 >= args.size()) {
                err << "brightwick-gesture: --drawings needs a file of drawings\n";
                return std::nullopt;
            }
            o.drawings = args[++i];
        } else if (a == "--crossing-ratio") {
            char* end = nullptr;
            const double ratio = i + 1 < args.size() ? std::strtod(args[i + 1].c_str(), &end) : 0.0;
            if (i + 1 >= args.size() || end == args[i + 1].c_str() || *end != '\0' ||
                !std::isfinite(ratio) || ratio < 0.0) {
                err << "brightwick-gesture: --crossing-ratio needs a number, 0 or more\n";
                return std::nullopt;
            }
            o.crossingRatio = ratio;
            ++i;
        } else if (takesFile && !haveFile && (a == "-" || a.rfind("--", 0) != 0)) {
            o.file = a;
            haveFile = true;
        } else {
            err << "brightwick-gesture: unexpected argument '" << a << "'\n" << kUsage;
            return std::nullopt;
        }
    }
    return o;
}

std::string formatDouble(double v) {
    if (!std::isfinite(v)) return "null";
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

// Whether arrays and objects nest deeper than `limit` anywhere in a JSON text (brackets inside
// strings do not count). Malformed text is left to the parser.
bool nestsDeeperThan(const std::string& text, int limit) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

// Parses one stroke line; on failure returns a message saying what is wrong.
std::optional<std::string> parseStroke(const std::string& text, Stroke& stroke) {
    if (nestsDeeperThan(text, kMaxNesting))
        return "nested deeper than " + std::to_string(kMaxNesting) + " levels";
    json j = json::parse(text, nullptr, false);
    if (j.is_discarded()) return "not valid JSON";
    if (!j.is_object()) return "expected a JSON object";
    if (j.contains("id")) stroke.id = j["id"];
    if (auto site = j.find("site"); site != j.end() && site->is_string())
        stroke.site = site->get<std::string>();
    auto pts = j.find("points");
    if (pts == j.end()) return "missing \"points\"";
    if (!pts->is_array()) return "\"points\" must be an array of [x, y] pairs";
    stroke.points.reserve(pts->size());
    for (std::size_t k = 0; k < pts->size(); ++k) {
        const json& p = (*pts)[k];
        if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
            return "point " + std::to_string(k) + " is not an [x, y] pair of numbers";
        stroke.points.emplace_back(p[0].get<double>(), p[1].get<double>());
    }
    if (auto s = j.find("shape"); s != j.end()) {
        if (!s->is_number_integer()) return "\"shape\" must be a whole number";
        // Compared as the 64-bit number it is: narrowed first, 4294967303 would pass as 7.
        const bool inRange = s->is_number_unsigned()
                                 ? s->get<std::uint64_t>() <= DollarRecognizer::kShapeTypeCount
                                 : s->get<std::int64_t>() >= 0 &&
                                       s->get<std::int64_t>() <= DollarRecognizer::kShapeTypeCount;
        if (!inRange)
            return "\"shape\" " + s->dump() + " is not a shape type (0 to " +
                   std::to_string(DollarRecognizer::kShapeTypeCount) + ")";
        stroke.expectedShape = static_cast<int>(s->get<std::int64_t>());
    }
    stroke.hasSite = j.contains("site");
    return std::nullopt;
}

// Reads one line (without its '\n') into `text`, keeping no more than kMaxLineBytes of it: the
// rest of a longer line is read in pieces and dropped, and `tooLong` is set. False at the end of
// the input and on a read error (the stream is bad then).
bool readLine(std::istream& input, std::string& text, bool& tooLong) {
    text.clear();
    tooLong = false;
    bool any = false;
    char chunk[1 << 16];
    for (;;) {
        input.getline(chunk, sizeof chunk);
        if (input.bad()) return false;
        const auto got = static_cast<std::size_t>(input.gcount());
        if (got == 0 && input.fail()) return any;  // nothing left
        // A full chunk without a '\n' sets failbit: the line goes on. A '\n' is counted in
        // gcount but not stored; at the end of the input there is none.
        const bool goesOn = input.fail() && !input.eof();
        const std::size_t stored = goesOn || input.eof() ? got : got - 1;
        any = true;
        if (text.size() + stored <= kMaxLineBytes)
            text.append(chunk, stored);
        else
            tooLong = true;
        if (!goesOn) return true;
        input.clear();
    }
}

// Calls `use` for every stroke of a JSON Lines stream, as it is read; blank lines are skipped,
// bad ones reported with their line number, and so is a read error. Returns whether any line
// was bad or the input could not be read to its end.
template <typename Use>
bool forEachStroke(std::istream& input, std::ostream& err, Use use) {
    bool anyBad = false;
    std::string text;
    std::size_t lineNumber = 0;
    bool tooLong = false;
    while (readLine(input, text, tooLong)) {
        ++lineNumber;
        if (tooLong) {
            err << "brightwick-gesture: line " << lineNumber << ": longer than "
                << (kMaxLineBytes >> 20) << " MiB; skipped\n";
            anyBad = true;
            continue;
        }
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        Stroke stroke;
        stroke.line = lineNumber;
        if (auto problem = parseStroke(text, stroke)) {
            err << "brightwick-gesture: line " << lineNumber << ": " << *problem << "\n";
            anyBad = true;
            continue;
        }
        use(std::move(stroke));
    }
    if (input.bad()) {
        const int error = errno;
        err << "brightwick-gesture: cannot read the input after line " << lineNumber << ": "
            << (error ? std::strerror(error) : "read error") << "\n";
        anyBad = true;
    }
    return anyBad;
}

// Opens FILE, or hands back `in` for "-".
std::istream* openInput(const std::string& file, std::istream& in, std::ifstream& storage,
                        std::ostream& err) {
    if (file == "-") return &in;
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) {
        err << "brightwick-gesture: cannot read '" << file << "': it is a directory\n";
        return nullptr;
    }
    storage.open(file);
    if (!storage) {
        err << "brightwick-gesture: cannot open '" << file << "': " << std::strerror(errno) << "\n";
        return nullptr;
    }
    return &storage;
}

// Every stroke of the command's input (FILE, or `in` for "-"), and whether any line was bad;
// nothing when the input cannot be opened (said on `err`).
struct StrokesRead {
    std::vector<Stroke> strokes;
    bool anyBad = false;
};
std::optional<StrokesRead> readInput(const Options& o, std::istream& in, std::ostream& err) {
    std::ifstream file;
    std::istream* input = openInput(o.file, in, file, err);
    if (!input) return std::nullopt;
    StrokesRead read;
    read.anyBad = forEachStroke(*input, err, [&](Stroke s) { read.strokes.push_back(std::move(s)); });
    return read;
}

// The personal drawings every recognizer of this run carries (--extra); none by default.
std::vector<DollarRecognizer::PersonalDrawing>& extraDrawings() {
    static std::vector<DollarRecognizer::PersonalDrawing> drawings;
    return drawings;
}

// The drawings every recognizer of this run carries in place of the built-in ones
// (--drawings); empty: the built-in ones.
struct Drawing {
    std::string name;
    Path2D points;
    bool bothWays = true;  // false: a further drawing, loaded only as drawn
};

std::vector<Drawing>& replacementDrawings() {
    static std::vector<Drawing> drawings;
    return drawings;
}

// The second look's ratio for the replacement drawings (--crossing-ratio); 0: none.
double& replacementCrossingRatio() {
    static double ratio = 0.0;
    return ratio;
}

std::unique_ptr<GeometricRecognizer> makeRecognizer(
    const std::vector<DollarRecognizer::PersonalDrawing>& personal) {
    auto r = std::make_unique<GeometricRecognizer>();
    const auto& replacement = replacementDrawings();
    if (replacement.empty()) {
        DollarRecognizer::CommonLibTouchRecognizer::loadForPlay(*r, personal);
        return r;
    }
    // As the game loads its own, each drawing both ways round, with the game's rotation bound;
    // the second look only with the ratio fitted with these drawings (--crossing-ratio).
    r->setRotationBound(DollarRecognizer::CommonLibTouchRecognizer::kRotationBoundDegrees);
    r->setCrossingRatio(replacementCrossingRatio());
    std::vector<std::string> names;
    for (const auto& d : replacement) {
        r->addToTemplate(d.name, d.points, d.bothWays);
        if (!r->inTemplates(d.name, names)) r->addTemplateToActivateList(d.name, names, true);
    }
    for (const auto& d : personal) {
        if (!DollarRecognizer::personalDrawingProblem(d).empty()) continue;
        r->addToTemplate(d.name, d.points, true);
        if (!r->inTemplates(d.name, names)) r->addTemplateToActivateList(d.name, names, true);
    }
    r->activateTemplates(names);
    return r;
}

// Reads a file of named drawings, one {"name": ..., "points": [...]} a line, blank lines
// skipped. `take` gets each line's JSON, name and stroke and answers why the line is not
// usable ("" when it was taken); every unusable line is reported with its number.
bool readNamedDrawings(const std::string& file, std::ostream& err,
                       const std::function<std::string(const json&, const std::string&, Stroke&)>& take) {
    std::ifstream storage;
    std::istream* input = openInput(file, std::cin, storage, err);
    if (!input) return false;
    bool ok = true;
    std::string text;
    bool tooLong = false;
    std::size_t lineNumber = 0;
    while (readLine(*input, text, tooLong)) {
        ++lineNumber;
        if (!tooLong && text.find_first_not_of(" \t\r") == std::string::npos) continue;
        Stroke stroke;
        std::string why = tooLong ? "too long" : parseStroke(text, stroke).value_or("");
        if (why.empty()) {
            const json j = json::parse(text, nullptr, false);
            const auto name = j.find("name");
            why = name == j.end() || !name->is_string() ? "missing \"name\""
                                                        : take(j, name->get<std::string>(), stroke);
        }
        if (!why.empty()) {
            err << "brightwick-gesture: " << file << " line " << lineNumber << ": " << why << "\n";
            ok = false;
        }
    }
    return ok;
}

// Reads --drawings: template names, the points as drawn; "reverse": false loads one way only.
bool loadReplacementDrawings(const std::string& file, std::ostream& err) {
    const bool ok = readNamedDrawings(file, err, [](const json& j, const std::string& name, Stroke& stroke) {
        if (DollarRecognizer::shapeTypeOfName(name) == 0 ||
            (name.size() >= 8 && name.compare(name.size() - 8, 8, "_reverse") == 0))
            return "\"" + name + "\" is not a template name";
        if (stroke.points.size() < 2) return std::string("fewer than two points");
        const bool oneWay = j.contains("reverse") && j["reverse"] == false;
        replacementDrawings().push_back(Drawing{name, std::move(stroke.points), !oneWay});
        return std::string();
    });
    if (ok && replacementDrawings().empty()) {
        err << "brightwick-gesture: " << file << " holds no drawings\n";
        return false;
    }
    return ok;
}

std::unique_ptr<GeometricRecognizer> makeRecognizer() {
    return makeRecognizer(extraDrawings());
}

// Reads --extra's drawings: shape names, each made keepable as the game makes a kept stroke.
// A line that is not a usable drawing is an error.
bool loadExtraDrawings(const std::string& file, std::ostream& err) {
    return readNamedDrawings(file, err, [](const json&, const std::string& name, Stroke& stroke) {
        DollarRecognizer::PersonalDrawing d;
        d.name = name;
        d.points = DollarRecognizer::keepableDrawing(stroke.points);
        std::string why = DollarRecognizer::personalDrawingProblem(d);
        if (why.empty()) extraDrawings().push_back(std::move(d));
        return why;
    });
}

// Recognises one stroke with a kept recognizer, or with a new one when `kept` is null.
RecognitionResult recognizeOne(GeometricRecognizer* kept, const Path2D& points,
                               const std::string& method) {
    if (kept) return kept->recognize(points, method);
    return makeRecognizer()->recognize(points, method);
}

std::string answerLine(const json& id, const RecognitionResult& r) {
    return "{\"id\": " + id.dump() + ", \"name\": " + json(r.name).dump() +
           ", \"score\": " + formatDouble(r.score) +
           ", \"shape\": " + std::to_string(DollarRecognizer::shapeTypeOfName(r.name)) + "}";
}

// `recognize`: streams, so a long input is answered line by line.
int commandRecognize(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::ifstream file;
    std::istream* input = openInput(o.file, in, file, err);
    if (!input) return 2;
    DiagnosticsTo redirect(err);
    std::unique_ptr<GeometricRecognizer> kept = o.fresh ? nullptr : makeRecognizer();
    const bool anyBad = forEachStroke(*input, err, [&](const Stroke& stroke) {
        out << answerLine(stroke.id, recognizeOne(kept.get(), stroke.points, o.method)) << "\n";
    });
    out.flush();
    return anyBad ? 1 : 0;
}

json pointsJson(const Path2D& path) {
    json points = json::array();
    for (const auto& p : path) points.push_back({p.x, p.y});
    return points;
}

int commandTemplates(const Options& o, std::ostream& out, std::ostream& err) {
    DiagnosticsTo redirect(err);
    GeometricRecognizer r;
    if (o.multistroke) {
        r.loadMultistrokeTemplates();
        for (const auto& t : r.getMultiStrokeTemplates()) {
            json strokes = json::array();
            for (const auto& s : t.strokes) strokes.push_back(pointsJson(s));
            out << json{{"name", t.name}, {"strokes", strokes}}.dump() << "\n";
        }
    } else {
        // The further drawings come last and are loaded only as drawn.
        const auto all = GeometricRecognizer::builtInTemplates();
        const std::size_t table = all.size() - DollarRecognizer::SampleGestures::getFurtherDrawings().size();
        for (std::size_t i = 0; i < all.size(); ++i) {
            json line = {{"name", all[i].name}, {"points", pointsJson(all[i].points)}};
            if (i >= table) line["further"] = true;
            out << line.dump() << "\n";
        }
    }
    return 0;
}

std::string percent(std::size_t hit, std::size_t total) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f%%", total ? 100.0 * hit / total : 0.0);
    return buffer;
}

std::string shapeLabel(int type) {
    return type == 0 ? std::string("Unknown") : DollarRecognizer::shapeNameOfType(type);
}

// The person who drew a stroke: its "id" up to the first separator ("s03/fast/check07" is
// "s03"). Where the line names its site and the id begins with it, writers are counted within
// their site: the id up to the separator after the site ("apb/WRITER/12" is "apb/WRITER"). An
// id that is not a string stands for itself; a stroke without one is "(no id)".
std::string subjectOf(const json& id, const std::string& site) {
    if (id.is_null()) return "(no id)";
    if (!id.is_string()) return id.dump();
    const std::string& text = id.get_ref<const std::string&>();
    std::size_t from = 0;
    if (!site.empty() && text.size() > site.size() && text.compare(0, site.size(), site) == 0 &&
        text[site.size()] == '/')
        from = site.size() + 1;
    return text.substr(0, text.find_first_of("/\\:", from));
}

int commandEval(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::optional<StrokesRead> read = readInput(o, in, err);
    if (!read) return 2;
    std::vector<Stroke>& strokes = read->strokes;
    const bool anyBad = read->anyBad;
    DiagnosticsTo redirect(err);
    auto recognizer = makeRecognizer();

    struct Tally {
        std::size_t total = 0, hit = 0;
    };
    std::map<int, Tally> perShape;
    std::map<std::string, std::map<int, Tally>> perSubject;         // person -> shape -> tally
    std::map<std::string, Tally> perSite;                           // only lines with a "site"
    std::map<std::pair<int, std::string>, std::size_t> confusions;  // (expected, answer name)
    std::size_t total = 0, hit = 0;
    for (const Stroke& s : strokes) {
        if (s.expectedShape == 0) continue;
        const RecognitionResult r = recognizer->recognize(s.points, o.method);
        const int got = DollarRecognizer::shapeTypeOfName(r.name);
        Tally& t = perShape[s.expectedShape];
        Tally& personal = perSubject[subjectOf(s.id, s.site)][s.expectedShape];
        Tally* site = s.site.empty() ? nullptr : &perSite[s.site];
        ++t.total;
        ++personal.total;
        ++total;
        if (site) ++site->total;
        if (got == s.expectedShape) {
            ++t.hit;
            ++personal.hit;
            ++hit;
            if (site) ++site->hit;
        } else {
            ++confusions[{s.expectedShape, r.name}];
        }
    }
    if (total == 0) {
        err << "brightwick-gesture: no line carries \"shape\"; nothing to evaluate\n";
        return anyBad ? 1 : 2;
    }

    out << "overall " << hit << "/" << total << " " << percent(hit, total) << "  (method "
        << o.method << ")\n";
    for (const auto& [type, t] : perShape)
        out << "  " << shapeLabel(type) << " (" << type << ") " << t.hit << "/" << t.total << " "
            << percent(t.hit, t.total) << "\n";

    json subjects = json::object();
    if (o.bySubject) {
        // One line a person, with the shape that person's strokes fare worst on; the mean over
        // people weighs each person once, however many strokes they gave.
        double sumOfRates = 0.0;
        std::string lines;
        for (const auto& [person, shapes] : perSubject) {
            Tally all;
            const std::pair<const int, Tally>* lowest = nullptr;
            json rates = json::object();
            for (const auto& entry : shapes) {
                const Tally& t = entry.second;
                all.total += t.total;
                all.hit += t.hit;
                rates[shapeLabel(entry.first)] = 1.0 * t.hit / t.total;
                if (!lowest || t.hit * lowest->second.total < lowest->second.hit * t.total)
                    lowest = &entry;
            }
            sumOfRates += 1.0 * all.hit / all.total;
            lines += "  " + person + " " + std::to_string(all.hit) + "/" +
                     std::to_string(all.total) + " " + percent(all.hit, all.total) +
                     "  lowest: " + shapeLabel(lowest->first) + " " +
                     percent(lowest->second.hit, lowest->second.total) + "\n";
            subjects[person] = {{"strokes", all.total},
                                {"correct", all.hit},
                                {"accuracy", 1.0 * all.hit / all.total},
                                {"per_shape", rates}};
        }
        char mean[32];
        std::snprintf(mean, sizeof mean, "%.2f%%", 100.0 * sumOfRates / perSubject.size());
        out << "by subject (" << perSubject.size() << ", mean " << mean << "):\n" << lines;
        if (!perSite.empty()) {
            out << "by site (" << perSite.size() << "):\n";
            for (const auto& [site, t] : perSite)
                out << "  " << site << " " << t.hit << "/" << t.total << " "
                    << percent(t.hit, t.total) << "\n";
        }
    }

    std::vector<std::pair<std::size_t, std::pair<int, std::string>>> ranked;
    for (const auto& [key, count] : confusions) ranked.push_back({count, key});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    out << "confusions (expected -> answer): " << (ranked.empty() ? "none" : "") << "\n";
    for (std::size_t i = 0; i < ranked.size() && i < 10; ++i)
        out << "  " << shapeLabel(ranked[i].second.first) << " -> " << ranked[i].second.second
            << " (" << shapeLabel(DollarRecognizer::shapeTypeOfName(ranked[i].second.second))
            << ") " << ranked[i].first << "\n";

    json summary = {{"strokes", total}, {"correct", hit}, {"accuracy", 1.0 * hit / total}};
    json shapes = json::object();
    for (const auto& [type, t] : perShape) shapes[shapeLabel(type)] = 1.0 * t.hit / t.total;
    summary["per_shape"] = shapes;
    if (o.bySubject) summary["per_subject"] = subjects;
    out << summary.dump() << "\n";
    return anyBad ? 1 : 0;
}

int commandBench(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::optional<StrokesRead> read = readInput(o, in, err);
    if (!read) return 2;
    std::vector<Stroke>& strokes = read->strokes;
    const bool anyBad = read->anyBad;
    if (strokes.empty()) {
        err << "brightwick-gesture: no strokes to time\n";
        return 2;
    }
    DiagnosticsTo redirect(err);
    using Clock = std::chrono::steady_clock;

    // Kept: one recognizer for every stroke. Passes repeat for a steady figure; the best counts.
    std::vector<RecognitionResult> keptAnswers(strokes.size());
    auto kept = makeRecognizer();
    double keptSeconds = 1e300;
    double spent = 0.0;
    for (int pass = 0; pass < 200 && (pass < 3 || spent < 1.0); ++pass) {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < strokes.size(); ++i)
            keptAnswers[i] = kept->recognize(strokes[i].points, o.method);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        keptSeconds = std::min(keptSeconds, s);
        spent += s;
    }

    // Fresh: a new recognizer, with all its templates, for every stroke.
    std::vector<RecognitionResult> freshAnswers(strokes.size());
    const auto t0 = Clock::now();
    for (std::size_t i = 0; i < strokes.size(); ++i)
        freshAnswers[i] = recognizeOne(nullptr, strokes[i].points, o.method);
    const double freshSeconds = std::chrono::duration<double>(Clock::now() - t0).count();

    bool same = true;
    for (std::size_t i = 0; i < strokes.size(); ++i) {
        const auto& a = keptAnswers[i];
        const auto& b = freshAnswers[i];
        if (a.name != b.name || std::memcmp(&a.score, &b.score, sizeof a.score) != 0) {
            if (same)
                err << "brightwick-gesture: line " << strokes[i].line << " differs: " << a.name
                    << " " << formatDouble(a.score) << " kept, " << b.name << " "
                    << formatDouble(b.score) << " fresh\n";
            same = false;
        }
    }

    const double n = static_cast<double>(strokes.size());
    const double keptUs = keptSeconds * 1e6 / n;
    const double freshUs = freshSeconds * 1e6 / n;
    char speedup[32];
    std::snprintf(speedup, sizeof speedup, "%.1f", keptUs > 0 ? freshUs / keptUs : 0.0);
    out << "method " << o.method << ": kept templates " << formatDouble(keptUs)
        << " us/stroke, fresh " << formatDouble(freshUs) << " us/stroke, " << speedup
        << "x faster kept\n";
    char line[256];
    std::snprintf(line, sizeof line,
                  "{\"strokes\": %zu, \"kept_us_per_stroke\": %.3f, \"fresh_us_per_stroke\": %.3f, "
                  "\"same_answers\": %s}",
                  strokes.size(), keptUs, freshUs, same ? "true" : "false");
    out << line << "\n";
    return anyBad || !same ? 1 : 0;
}

// The writer of a stroke: SITE/WRITER for the letters' lines (they carry "site"), else the
// person as subjectOf reads it.
std::string writerOf(const Stroke& s) {
    if (!s.hasSite || !s.id.is_string()) return subjectOf(s.id, {});
    const std::string& text = s.id.get_ref<const std::string&>();
    const std::size_t first = text.find('/');
    if (first == std::string::npos) return text;
    return text.substr(0, text.find('/', first + 1));
}

// `personal`: each writer keeps the first stroke of every shape they drew as their own drawing,
// the way a player keeps one in practice; their other strokes are scored without and with
// their drawings. The mean weighs each writer once.
int commandPersonal(const Options& o, std::istream& in, std::ostream& out, std::ostream& err) {
    std::optional<StrokesRead> read = readInput(o, in, err);
    if (!read) return 2;
    std::vector<Stroke>& strokes = read->strokes;
    const bool anyBad = read->anyBad;
    DiagnosticsTo redirect(err);
    std::map<std::string, std::vector<const Stroke*>> byWriter;
    for (const Stroke& s : strokes)
        if (s.expectedShape != 0) byWriter[writerOf(s)].push_back(&s);
    auto builtIn = makeRecognizer({});
    using Clock = std::chrono::steady_clock;

    struct Row {
        std::string writer;
        std::size_t kept = 0, scored = 0, before = 0, after = 0;
    };
    std::vector<Row> rows;
    double builtInSeconds = 0.0, personalSeconds = 0.0;
    std::size_t timed = 0;
    for (const auto& [writer, own] : byWriter) {
        Row row{writer};
        std::vector<DollarRecognizer::PersonalDrawing> drawings;
        std::vector<const Stroke*> scored;
        std::vector<bool> shapeKept(DollarRecognizer::kShapeTypeCount + 1, false);
        for (const Stroke* s : own) {
            if (shapeKept[s->expectedShape]) {
                scored.push_back(s);
                continue;
            }
            DollarRecognizer::PersonalDrawing d{
                DollarRecognizer::shapeNameOfType(s->expectedShape),
                DollarRecognizer::keepableDrawing(s->points)};
            // A stroke the game would not keep is not kept here either; the next one may be.
            if (!DollarRecognizer::personalDrawingProblem(d).empty()) {
                scored.push_back(s);
                continue;
            }
            shapeKept[s->expectedShape] = true;
            drawings.push_back(std::move(d));
        }
        if (scored.empty()) continue;
        row.kept = drawings.size();
        row.scored = scored.size();
        auto personal = makeRecognizer(drawings);
        // One pass untimed, so neither timed pass pays for bringing the strokes into the cache.
        for (const Stroke* s : scored) (void)personal->recognize(s->points, o.method);
        const auto t0 = Clock::now();
        for (const Stroke* s : scored)
            row.before += DollarRecognizer::shapeTypeOfName(
                              builtIn->recognize(s->points, o.method).name) == s->expectedShape;
        const auto t1 = Clock::now();
        for (const Stroke* s : scored)
            row.after += DollarRecognizer::shapeTypeOfName(
                             personal->recognize(s->points, o.method).name) == s->expectedShape;
        const auto t2 = Clock::now();
        builtInSeconds += std::chrono::duration<double>(t1 - t0).count();
        personalSeconds += std::chrono::duration<double>(t2 - t1).count();
        timed += scored.size();
        rows.push_back(row);
    }
    if (rows.empty()) {
        err << "brightwick-gesture: no writer has a stroke to score beside the ones kept\n";
        return anyBad ? 1 : 2;
    }

    const auto rate = [](std::size_t hit, std::size_t total) { return 1.0 * hit / total; };
    double meanBefore = 0.0, meanAfter = 0.0;
    const Row* worstBefore = nullptr;
    const Row* worstAfter = nullptr;
    std::size_t scoredAll = 0, beforeAll = 0, afterAll = 0;
    out << "writer kept scored before after\n";
    for (const Row& r : rows) {
        out << "  " << r.writer << " " << r.kept << " " << r.scored << " "
            << percent(r.before, r.scored) << " " << percent(r.after, r.scored) << "\n";
        meanBefore += rate(r.before, r.scored);
        meanAfter += rate(r.after, r.scored);
        if (!worstBefore || rate(r.before, r.scored) < rate(worstBefore->before, worstBefore->scored))
            worstBefore = &r;
        if (!worstAfter || rate(r.after, r.scored) < rate(worstAfter->after, worstAfter->scored))
            worstAfter = &r;
        scoredAll += r.scored;
        beforeAll += r.before;
        afterAll += r.after;
    }
    meanBefore /= static_cast<double>(rows.size());
    meanAfter /= static_cast<double>(rows.size());
    char line[512];
    std::snprintf(line, sizeof line,
                  "writers %zu: mean %.2f%% before, %.2f%% after; worst %s %.2f%% before, "
                  "worst %s %.2f%% after; all strokes %.2f%% before, %.2f%% after; "
                  "%.2f us/stroke built-in, %.2f us/stroke with the writer's drawings\n",
                  rows.size(), 100.0 * meanBefore, 100.0 * meanAfter, worstBefore->writer.c_str(),
                  100.0 * rate(worstBefore->before, worstBefore->scored),
                  worstAfter->writer.c_str(), 100.0 * rate(worstAfter->after, worstAfter->scored),
                  100.0 * rate(beforeAll, scoredAll), 100.0 * rate(afterAll, scoredAll),
                  builtInSeconds * 1e6 / static_cast<double>(timed),
                  personalSeconds * 1e6 / static_cast<double>(timed));
    out << line;
    json summary = {{"writers", rows.size()},
                    {"scored", scoredAll},
                    {"mean_before", meanBefore},
                    {"mean_after", meanAfter},
                    {"worst_before", rate(worstBefore->before, worstBefore->scored)},
                    {"worst_after", rate(worstAfter->after, worstAfter->scored)},
                    {"accuracy_before", rate(beforeAll, scoredAll)},
                    {"accuracy_after", rate(afterAll, scoredAll)}};
    out << summary.dump() << "\n";
    return anyBad ? 1 : 0;
}

}  // namespace

int runGestureTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err) {
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        (args.empty() ? err : out) << kUsage;
        return args.empty() ? 2 : 0;
    }
    const std::string& command = args[0];
    const bool takesFile = command == "recognize" || command == "eval" || command == "bench" ||
                           command == "personal";
    if (!takesFile && command != "templates") {
        err << "brightwick-gesture: unknown command '" << command << "'\n" << kUsage;
        return 2;
    }
    std::optional<Options> o = parseOptions(args, takesFile, err);
    if (!o) return 2;
    if ((command == "eval" || command == "bench" || command == "personal") && o->file == "-" &&
        std::find(args.begin(), args.end(), "-") == args.end()) {
        err << "brightwick-gesture: " << command << " needs a FILE\n" << kUsage;
        return 2;
    }
    extraDrawings().clear();
    replacementDrawings().clear();
    if (!o->drawings.empty()) {
        if (command != "eval") {
            err << "brightwick-gesture: --drawings is for eval\n";
            return 2;
        }
        if (!loadReplacementDrawings(o->drawings, err)) return 2;
    }
    replacementCrossingRatio() = o->crossingRatio.value_or(0.0);
    if (o->crossingRatio && o->drawings.empty()) {
        err << "brightwick-gesture: --crossing-ratio goes with --drawings\n";
        return 2;
    }
    if (!o->extra.empty()) {
        if (command != "eval" && command != "bench") {
            err << "brightwick-gesture: --extra is for eval and bench\n";
            return 2;
        }
        if (!loadExtraDrawings(o->extra, err)) return 2;
    }
    if (command == "personal") return commandPersonal(*o, in, out, err);
    if (command == "recognize") return commandRecognize(*o, in, out, err);
    if (command == "templates") return commandTemplates(*o, out, err);
    if (command == "eval") return commandEval(*o, in, out, err);
    return commandBench(*o, in, out, err);
}

}  // namespace bwtool
