// Recording and replaying input: see the header.
#include "app/InputRecord.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <vector>

#include "engine/WholeNumber.h"

namespace {

// Turns input events into lines of text and back, tied to the Director's frame count.
// InputRecorder writes the header lines, then installs an observer that passes delivered events
// through formatInputEvent() to the file, while host events come in by recordHostEvent().
// readInputRecording() checks a file line by line and fills an InputRecording, and InputReplay
// posts its events as their frames come up. Writer and parser must agree on the words and their
// order, so a change to one needs the same change in the other.
const char* phaseName(bw::TouchPhase phase) {
    switch (phase) {
        case bw::TouchPhase::Began:
            return "began";
        case bw::TouchPhase::Moved:
            return "moved";
        case bw::TouchPhase::Ended:
            return "ended";
        case bw::TouchPhase::Cancelled:
            return "cancelled";
    }
    // The switch has no default, so a compiler can warn when a new phase is not handled; this
    // return serves a value outside the enumerators.
    return "moved";
}

// The match is exact, case included, and an unknown word leaves `phase` as it was.
bool parsePhase(const std::string& word, bw::TouchPhase& phase) {
    static const std::pair<const char*, bw::TouchPhase> kPhases[] = {
        {"began", bw::TouchPhase::Began},
        {"moved", bw::TouchPhase::Moved},
        {"ended", bw::TouchPhase::Ended},
        {"cancelled", bw::TouchPhase::Cancelled}};
    for (const auto& [name, value] : kPhases)
        if (word == name) {
            phase = value;
            return true;
        }
    return false;
}

const char* keyName(bw::KeyCode key) {
    switch (key) {
        case bw::KeyCode::Back:
            return "back";
        case bw::KeyCode::Menu:
            return "menu";
        case bw::KeyCode::Enter:
            return "enter";
        case bw::KeyCode::Space:
            return "space";
        case bw::KeyCode::Other:
            return "other";
    }
    return "other";
}

bool parseKey(const std::string& word, bw::KeyCode& key) {
    // Compares with keyName() itself, so the spellings live in one place. A new KeyCode has to be
    // added to this list as well as to that switch, or its lines can be written but not read.
    for (bw::KeyCode k : {bw::KeyCode::Back, bw::KeyCode::Menu, bw::KeyCode::Enter,
                          bw::KeyCode::Space, bw::KeyCode::Other})
        if (word == keyName(k)) {
            key = k;
            return true;
        }
    return false;
}

// Enough digits for a float to read back as the same float.
std::string exact(float value) {
    // Nine significant digits with sign, point and exponent, as in -1.17549435e-38, take 15
    // characters, so 32 leave ample room.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

// Built by appending: gcc 12 sees a false overlap in `"text" + std::string&&` (-Wrestrict).
std::string formatInputEvent(const InputRecordEvent& event) {
    std::string line;
    // The space goes in front of each word, so a line ends without a trailing one.
    const auto word = [&line](const std::string& w) { line.append(" ").append(w); };
    // Tested before the input fields, because a host event leaves `input` at its defaults and has
    // nothing there to write.
    if (event.isHostEvent) {
        line = "host";
        word(std::to_string(event.frame));
        word(std::to_string(event.hostCode));
        return line;
    }
    if (event.input.isKey) {
        line = "key";
        word(std::to_string(event.frame));
        word(keyName(event.input.key));
        word(event.input.pressed ? "down" : "up");
        return line;
    }
    line = "touch";
    word(std::to_string(event.frame));
    word(phaseName(event.input.phase));
    // Each finger adds exactly three words, which lets the reader take fingers until the line ends
    // without a count.
    for (const bw::TouchPoint& p : event.input.points) {
        word(std::to_string(p.id));
        word(exact(p.position.x));
        word(exact(p.position.y));
    }
    return line;
}

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path, std::uint32_t seed, int width, int height,
                         std::string& error) {
    // Ends an earlier recording first; otherwise its file would stay open once file_ is replaced.
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::fprintf(file_, "brightwick-input 1\nseed %u\nsize %d %d\n", seed, width, height);
    std::fflush(file_);
    bw::Director* director = bw::Director::getInstance();
    // The observer keeps its own copy of the file pointer and does not use `this`. It therefore
    // can't see file_ become null, and close() has to remove it before closing the file.
    std::FILE* file = file_;
    director->setInputObserver([file, director](const bw::Director::InputEvent& e) {
        // Delivered during the frame being run, which is already counted.
        InputRecordEvent event{static_cast<long>(director->getTotalFrames()), e};
        std::fprintf(file, "%s\n", formatInputEvent(event).c_str());
        std::fflush(file);  // a game that is killed keeps what it recorded
    });
    return true;
}

void InputRecorder::recordHostEvent(int code) {
    if (!file_) return;
    InputRecordEvent event;
    // Raised between frames, the event belongs to the frame about to run: after 419 frames it is
    // written as 420, the number InputReplay::beforeFrame() works out at the same point.
    event.frame = static_cast<long>(bw::Director::getInstance()->getTotalFrames()) + 1;
    event.isHostEvent = true;
    event.hostCode = code;
    std::fprintf(file_, "%s\n", formatInputEvent(event).c_str());
    std::fflush(file_);
}

void InputRecorder::close() {
    if (!file_) return;
    // The observer goes first, since it writes through the pointer that the next line closes.
    bw::Director::getInstance()->setInputObserver(nullptr);
    std::fclose(file_);
    // Makes a second close() do nothing, as when the destructor follows an explicit call.
    file_ = nullptr;
}

bool readInputRecording(const std::string& path, InputRecording& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    // Reset only once the file is open. A failure further on leaves `out` holding what was read
    // before it, so callers should use it only after true.
    out = InputRecording{};
    std::string line;
    int lineNo = 0;
    // Returns false itself, so a caller can set the message and leave in one statement.
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    // Below the lowest frame allowed, so the first event passes the order check even at frame 0.
    long lastFrame = -1;
    // The largest signed 32-bit value, which a long holds on every platform.
    constexpr long long kMaxFrame = 2147483647;
    constexpr long long kMaxSide = 16384;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string w; split >> w;) words.push_back(w);
        // The reading position in `words`, shared by the helpers below: each value they read moves
        // it on by one.
        std::size_t next = 0;
        const std::string kind = words[next++];
        // The next word as a whole number in [min, max]; the error names the range.
        auto whole = [&](const char* what, long long min, long long max, auto& out) {
            if (next >= words.size()) {
                error = path + ":" + std::to_string(lineNo) + ": " + what + " is missing";
                return false;
            }
            const std::string& w = words[next++];
            const auto n = bw::parseWholeNumber(w, min, max);
            if (!n) {
                error = path + ":" + std::to_string(lineNo) + ": " +
                        bw::wholeNumberError(what, w, min, max);
                return false;
            }
            // The range check comes before the cast, so the bounds a caller passes must fit the
            // field's type, as 0 to 4294967295 does for the 32-bit seed.
            out = static_cast<std::remove_reference_t<decltype(out)>>(*n);
            return true;
        };
        auto number = [&](float& out) {
            if (next >= words.size()) return false;
            const std::string& w = words[next++];
            char* end = nullptr;
            out = std::strtof(w.c_str(), &end);
            // The whole word has to be a number: '12x' stops at the x and fails. Infinity, NaN and
            // values too large for a float are refused by isfinite().
            return end && *end == '\0' && std::isfinite(out);
        };
        auto ended = [&] {
            return next == words.size() ||
                   fail("unexpected '" + words[next] + "' at the end of the line");
        };
        if (lineNo == 1) {
            if (kind != "brightwick-input" || words.size() != 2 || words[1] != "1")
                return fail("not a Brightwick input recording (expected 'brightwick-input 1')");
            continue;
        }
        // Seed and size lines are accepted anywhere after the header. A repeated one replaces the
        // earlier value, and a missing one leaves the struct's default.
        if (kind == "seed") {
            if (!whole("the seed", 0, 4294967295LL, out.seed) || !ended()) return false;
            continue;
        }
        if (kind == "size") {
            if (!whole("the width", 1, kMaxSide, out.width) ||
                !whole("the height", 1, kMaxSide, out.height) || !ended())
                return false;
            continue;
        }
        InputRecordEvent event;
        if (!whole("the frame", 0, kMaxFrame, event.frame)) return false;
        // Equal frames are fine, as one frame can deliver several events. Going backwards is not,
        // because InputReplay stops at the first event that lies ahead and would post an earlier
        // one behind it late.
        if (event.frame < lastFrame) return fail("the frames go backwards");
        if (kind == "touch") {
            // A missing word becomes an empty one, which parsePhase() rejects, so a short line
            // gets the same error as a wrong phase.
            const std::string a = next < words.size() ? words[next++] : "";
            if (!parsePhase(a, event.input.phase)) return fail("unknown touch phase '" + a + "'");
            // Reads to the end of the line, so ended() isn't needed here: an extra word is taken
            // as the next finger's id and fails there or at its coordinates.
            while (next < words.size()) {
                bw::TouchPoint p;
                if (!whole("a finger's id", 0, 2147483647LL, p.id)) return false;
                if (!number(p.position.x) || !number(p.position.y))
                    return fail("a finger needs id, x and y");
                event.input.points.push_back(p);
            }
            if (event.input.points.empty()) return fail("a touch without a finger");
        } else if (kind == "host") {
            event.isHostEvent = true;
            if (!whole("a host event's code", -2147483648LL, 2147483647LL, event.hostCode) ||
                !ended())
                return false;
        } else if (kind == "key") {
            event.input.isKey = true;
            const std::string a = next < words.size() ? words[next++] : "";
            if (!parseKey(a, event.input.key)) return fail("unknown key '" + a + "'");
            const std::string b = next < words.size() ? words[next++] : "";
            if (b != "down" && b != "up") return fail("a key is 'down' or 'up'");
            event.input.pressed = b == "down";
            if (!ended()) return false;
        } else {
            return fail("unknown line '" + kind + "'");
        }
        lastFrame = event.frame;
        out.events.push_back(std::move(event));
    }
    if (lineNo == 0) {
        error = path + ": empty file, not a Brightwick input recording";
        return false;
    }
    return true;
}

void InputReplay::beforeFrame(const std::function<void(int code)>& raiseHostEvent) {
    bw::Director* director = bw::Director::getInstance();
    // The frame about to run is counted one on from the frames run so far.
    const long frame = static_cast<long>(director->getTotalFrames()) + 1;
    // Uses <= so that an event whose frame has already passed, such as one at frame 0, still goes
    // out at the first chance; with == it would hold up everything after it.
    while (next_ < rec_.events.size() && rec_.events[next_].frame <= frame) {
        const InputRecordEvent& record = rec_.events[next_];
        const bw::Director::InputEvent& e = record.input;
        if (record.isHostEvent) {
            // Without a callback the host event is dropped, but next_ still moves past it, so the
            // replay goes on and can finish.
            if (raiseHostEvent) raiseHostEvent(record.hostCode);
        } else if (e.isKey)
            director->postKey(e.key, e.pressed);
        else
            director->postTouchesInDesign(e.phase, e.points);
        ++next_;
    }
}
