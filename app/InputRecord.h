// Recording and replaying a game's input. A recording is a small text file: a header line, the
// seed, the window size, then one line per input event with the frame it was delivered in:
//
//   brightwick-input 1
//   seed 42
//   size 576 768
//   touch 120 began 7 384.5 600.25     (frame, phase, then finger id, design x, y for each
//                                        finger of the event)
//   key 300 back down
//   host 420 0                          (a host event raised before that frame: 0 is back)
//
// Positions are design points, so a game recorded in any window replays the same anywhere.
// Frames count from 1, the first frame after launch; a replay posts each frame's events just
// before that frame runs, so with the same seed and 1/60 s frames the game comes out the same.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/Director.h"

struct InputRecordEvent {
    long frame = 0;
    bw::Director::InputEvent input;
    // A host event (the back key comes as host event 0) instead of engine input.
    bool isHostEvent = false;
    int hostCode = 0;
};

struct InputRecording {
    std::uint32_t seed = 0;
    int width = 576;
    int height = 768;
    std::vector<InputRecordEvent> events;  // in frame order
};

// Writes every delivered event to a file from now on (the Director's input observer).
class InputRecorder {
  public:
    ~InputRecorder();
    // False (with `error`) when the file cannot be written.
    bool open(const std::string& path, std::uint32_t seed, int width, int height,
              std::string& error);
    void close();
    // A host event about to be raised between frames.
    void recordHostEvent(int code);

  private:
    std::FILE* file_ = nullptr;
};

// Reads a recording; false with a message naming the file and line when it is not one.
bool readInputRecording(const std::string& path, InputRecording& out, std::string& error);
// The text of one event line (without the newline).
std::string formatInputEvent(const InputRecordEvent& event);

// Feeds a recording back into the Director, frame by frame.
class InputReplay {
  public:
    explicit InputReplay(InputRecording recording) : rec_(std::move(recording)) {}
    // Posts the events of the frame about to run (the Director's frame count); host events go
    // to `raiseHostEvent`.
    void beforeFrame(const std::function<void(int code)>& raiseHostEvent = {});
    bool finished() const { return next_ >= rec_.events.size(); }
    long lastFrame() const { return rec_.events.empty() ? 0 : rec_.events.back().frame; }

  private:
    InputRecording rec_;
    std::size_t next_ = 0;
};
