// Recording and replaying input: see the header.
#include "app/InputRecord.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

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
    return "moved";
}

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
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

std::string formatInputEvent(const InputRecordEvent& event) {
    std::string line;
    if (event.isHostEvent)
        return "host " + std::to_string(event.frame) + " " + std::to_string(event.hostCode);
    if (event.input.isKey) {
        line = "key " + std::to_string(event.frame) + " " + keyName(event.input.key) +
               (event.input.pressed ? " down" : " up");
        return line;
    }
    line = "touch " + std::to_string(event.frame) + " " + phaseName(event.input.phase);
    for (const bw::TouchPoint& p : event.input.points)
        line += " " + std::to_string(p.id) + " " + exact(p.position.x) + " " + exact(p.position.y);
    return line;
}

InputRecorder::~InputRecorder() {
    close();
}

bool InputRecorder::open(const std::string& path, std::uint32_t seed, int width, int height,
                         std::string& error) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::fprintf(file_, "brightwick-input 1\nseed %u\nsize %d %d\n", seed, width, height);
    std::fflush(file_);
    bw::Director* director = bw::Director::getInstance();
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
    event.frame = static_cast<long>(bw::Director::getInstance()->getTotalFrames()) + 1;
    event.isHostEvent = true;
    event.hostCode = code;
    std::fprintf(file_, "%s\n", formatInputEvent(event).c_str());
    std::fflush(file_);
}

void InputRecorder::close() {
    if (!file_) return;
    bw::Director::getInstance()->setInputObserver(nullptr);
    std::fclose(file_);
    file_ = nullptr;
}

bool readInputRecording(const std::string& path, InputRecording& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the recording '" + path + "': " + std::strerror(errno);
        return false;
    }
    out = InputRecording{};
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = path + ":" + std::to_string(lineNo) + ": " + what;
        return false;
    };
    long lastFrame = -1;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (lineNo == 1) {
            int version = 0;
            if (kind != "brightwick-input" || !(words >> version) || version != 1)
                return fail("not a Brightwick input recording (expected 'brightwick-input 1')");
            continue;
        }
        if (kind == "seed") {
            if (!(words >> out.seed)) return fail("the seed is not a number");
            continue;
        }
        if (kind == "size") {
            if (!(words >> out.width >> out.height) || out.width <= 0 || out.height <= 0)
                return fail("the size is not two positive numbers");
            continue;
        }
        InputRecordEvent event;
        if (!(words >> event.frame) || event.frame < 0) return fail("no frame number");
        if (event.frame < lastFrame) return fail("the frames go backwards");
        std::string a, b;
        if (kind == "touch") {
            if (!(words >> a) || !parsePhase(a, event.input.phase))
                return fail("unknown touch phase '" + a + "'");
            bw::TouchPoint p;
            while (words >> p.id) {
                if (!(words >> p.position.x >> p.position.y))
                    return fail("a finger needs id, x and y");
                event.input.points.push_back(p);
            }
            if (event.input.points.empty()) return fail("a touch without a finger");
        } else if (kind == "host") {
            event.isHostEvent = true;
            if (!(words >> event.hostCode)) return fail("a host event needs its code");
        } else if (kind == "key") {
            event.input.isKey = true;
            if (!(words >> a) || !parseKey(a, event.input.key))
                return fail("unknown key '" + a + "'");
            if (!(words >> b) || (b != "down" && b != "up")) return fail("a key is 'down' or 'up'");
            event.input.pressed = b == "down";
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
    while (next_ < rec_.events.size() && rec_.events[next_].frame <= frame) {
        const InputRecordEvent& record = rec_.events[next_];
        const bw::Director::InputEvent& e = record.input;
        if (record.isHostEvent) {
            if (raiseHostEvent) raiseHostEvent(record.hostCode);
        } else if (e.isKey)
            director->postKey(e.key, e.pressed);
        else
            director->postTouchesInDesign(e.phase, e.points);
        ++next_;
    }
}
