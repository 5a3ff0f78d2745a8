// GamePersonalDrawings: see the header.
#include "game/GamePersonalDrawings.h"

#include <charconv>

#include "engine/Director.h"
#include "engine/Log.h"
#include "game/CommonStorage.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/PersonalDrawings.h"
#include "recognizer/ShapeTypes.h"

using DollarRecognizer::Path2D;
using DollarRecognizer::PersonalDrawing;
using DollarRecognizer::Point2D;

namespace {

// One whole number of at most seven digits, optionally negative; advances `at` past it.
bool readNumber(const std::string& text, std::size_t& at, double& value) {
    const char* first = text.data() + at;
    const char* last = text.data() + text.size();
    // Steps over at most one minus sign. The next line then insists on a digit, so "-" and "--5"
    // are refused.
    const char* digits = first + (first < last && *first == '-');
    if (digits == last || *digits < '0' || *digits > '9') return false;
    long number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // The limit counts digits without the sign: "-1234567" passes and "12345678" does not. On any
    // failure neither at nor value has been changed.
    if (error != std::errc() || end - digits > 7) return false;
    at = static_cast<std::size_t>(end - text.data());
    value = static_cast<double>(number);
    return true;
}

// One drawing's text ("x,y x,y ..."), or a reason it is not one.
std::string parseDrawing(const std::string& text, Path2D& points) {
    // Empty text yields no points and no reason; decode leaves it to personalDrawingProblem to
    // judge such a drawing.
    std::size_t at = 0;
    while (at < text.size()) {
        // Tested before each point is read, so an overlong drawing stops at the limit instead of
        // filling memory.
        if (points.size() >= DollarRecognizer::kMaxPersonalDrawingPoints)
            return "more than " + std::to_string(DollarRecognizer::kMaxPersonalDrawingPoints) +
                   " points";
        double x = 0, y = 0;
        // The order of the tests matters: the end is checked before the comma is read, and reading
        // it moves at past it. For "12;5" the reason therefore names character 3, one past the
        // semicolon.
        if (!readNumber(text, at, x) || at >= text.size() || text[at++] != ',' ||
            !readNumber(text, at, y))
            return "unreadable at character " + std::to_string(at);
        points.emplace_back(x, y);
        // A space must follow a point unless the text ends there; a single trailing space is
        // accepted.
        if (at < text.size() && text[at++] != ' ')
            return "unreadable at character " + std::to_string(at);
    }
    return {};
}

void logDropped(const std::string& shapeName, const std::vector<std::string>& dropped) {
    for (const std::string& why : dropped)
        bw::logMessage(">>> personal drawings: dropped a stored drawing of \"%s\": %s",
                       shapeName.c_str(), why.c_str());
}

// A shape's usable drawings from the store; what was dropped is logged and written back out.
std::vector<Path2D> readShape(const std::string& shapeName) {
    CommonStorage* storage = CommonStorage::sharedStorage();
    const std::string text = storage->getPersonalDrawings(shapeName);
    std::vector<std::string> dropped;
    std::vector<Path2D> drawings = GamePersonalDrawings::decode(shapeName, text, dropped);
    if (!dropped.empty()) {
        logDropped(shapeName, dropped);
        // Writing the cleaned list back means the same bad drawings are not logged on every read.
        // If none was usable, encode returns an empty string and the record is emptied.
        storage->setPersonalDrawings(shapeName, GamePersonalDrawings::encode(drawings));
    }
    return drawings;
}

}  // namespace

// Drawings are joined by ';', points by a space, as in "10,20 11,22;5,6", which is the form decode
// splits again. Fractions are cut off, so 12.9 is stored as 12.
std::string GamePersonalDrawings::encode(const std::vector<Path2D>& drawings) {
    std::string text;
    for (const Path2D& d : drawings) {
        if (!text.empty()) text += ';';
        for (std::size_t i = 0; i < d.size(); ++i) {
            if (i) text += ' ';
            text += std::to_string(static_cast<long>(d[i].x)) + ',' +
                    std::to_string(static_cast<long>(d[i].y));
        }
    }
    return text;
}

std::vector<Path2D> GamePersonalDrawings::decode(const std::string& shapeName,
                                                 const std::string& text,
                                                 std::vector<std::string>& dropped) {
    std::vector<Path2D> drawings;
    if (text.empty()) return drawings;
    // An oversized record is refused whole, before any of it is parsed.
    if (text.size() > kMaxStoredBytes) {
        dropped.push_back("the record is " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(kMaxStoredBytes));
        return drawings;
    }
    std::size_t start = 0;
    for (;;) {
        // Without a further ';' find returns npos, and min turns that into the end of the text,
        // which also ends the loop below.
        const std::size_t end = std::min(text.find(';', start), text.size());
        Path2D points;
        std::string problem = parseDrawing(text.substr(start, end - start), points);
        // Readable text is not enough: the drawing must also pass the check keep applies before
        // storing. One bad drawing is dropped by itself and the others survive.
        if (problem.empty())
            problem = DollarRecognizer::personalDrawingProblem(PersonalDrawing{shapeName, points});
        if (problem.empty())
            drawings.push_back(std::move(points));
        else
            dropped.push_back(std::move(problem));
        if (end == text.size()) break;
        start = end + 1;
    }
    // Only the newest few are kept: a longer record was not written by this game.
    const auto most = static_cast<std::size_t>(DollarRecognizer::kMaxPersonalDrawingsPerShape);
    if (drawings.size() > most) {
        dropped.push_back(std::to_string(drawings.size() - most) + " beyond the newest " +
                          std::to_string(most));
        // keep appends at the back, so the oldest are at the front and go first: with a limit of
        // 5, a record of 7 would lose its first 2.
        drawings.erase(drawings.begin(), drawings.end() - static_cast<std::ptrdiff_t>(most));
    }
    return drawings;
}

std::vector<Path2D> GamePersonalDrawings::drawingsOf(int shapeType) {
    const std::string name = DollarRecognizer::shapeNameOfType(shapeType);
    if (name.empty()) return {};
    // Reading can also write, since readShape stores a record again after dropping something from
    // it.
    return readShape(name);
}

int GamePersonalDrawings::countAll() {
    int count = 0;
    // Shape types run from 1, not 0. Each call reads and decodes every shape's record, so it is
    // better not made once per frame.
    for (int type = 1; type <= DollarRecognizer::kShapeTypeCount; ++type)
        count += static_cast<int>(drawingsOf(type).size());
    return count;
}

void GamePersonalDrawings::install() {
    // The full set is rebuilt from the store and handed over in one go, so keep and forgetAll need
    // only call this after changing a record.
    std::vector<PersonalDrawing> all;
    for (int type = 1; type <= DollarRecognizer::kShapeTypeCount; ++type) {
        const std::string name = DollarRecognizer::shapeNameOfType(type);
        for (Path2D& d : readShape(name)) all.push_back(PersonalDrawing{name, std::move(d)});
    }
    DollarRecognizer::CommonLibTouchRecognizer::setPersonalDrawings(std::move(all));
}

bool GamePersonalDrawings::keep(int shapeType, const std::vector<bw::Vec2>& scenePoints) {
    const std::string name = DollarRecognizer::shapeNameOfType(shapeType);
    if (name.empty()) return false;
    Path2D screen;
    screen.reserve(scenePoints.size());
    for (const bw::Vec2& p : scenePoints) {
        // Scene points are converted to UI coordinates first, so the reduction, the check and the
        // stored text all work in that one space.
        const bw::Vec2 ui = bw::Director::getInstance()->convertToUI(p);
        screen.emplace_back(static_cast<double>(ui.x), static_cast<double>(ui.y));
    }
    Path2D drawing = DollarRecognizer::keepableDrawing(screen);
    const std::string problem =
        DollarRecognizer::personalDrawingProblem(PersonalDrawing{name, drawing});
    // Checked before anything is read or written, so a refused drawing leaves both the stored ones
    // and the recognizer as they were.
    if (!problem.empty()) {
        bw::logMessage(">>> personal drawings: not kept for \"%s\": %s", name.c_str(),
                       problem.c_str());
        return false;
    }
    std::vector<Path2D> drawings = readShape(name);
    // Added first and trimmed afterwards, so a full shape gives up its oldest drawing and the new
    // one is kept.
    drawings.push_back(std::move(drawing));
    const auto most = static_cast<std::size_t>(DollarRecognizer::kMaxPersonalDrawingsPerShape);
    if (drawings.size() > most)
        drawings.erase(drawings.begin(), drawings.end() - static_cast<std::ptrdiff_t>(most));
    CommonStorage::sharedStorage()->setPersonalDrawings(name, encode(drawings));
    install();
    return true;
}

void GamePersonalDrawings::forgetAll() {
    CommonStorage* storage = CommonStorage::sharedStorage();
    {
        // The inner braces end this object's life before install reads the records again. Shapes
        // with nothing stored are skipped, which spares a needless write.
        CommonStorage::WriteTogether together;
        for (int type = 1; type <= DollarRecognizer::kShapeTypeCount; ++type) {
            const std::string name = DollarRecognizer::shapeNameOfType(type);
            if (!storage->getPersonalDrawings(name).empty()) storage->setPersonalDrawings(name, "");
        }
    }
    install();
}
