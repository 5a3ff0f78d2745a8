// When a host's frame loop should step the game. Display refreshes come at whatever rate the
// screen has (60, 120, 144 Hz...); the game is timed for its animation interval, and its
// whole-millisecond countdowns lose the fraction of every step, so stepping on every refresh
// of a fast screen runs it slow. The pacer adds up real time and steps once an interval has
// passed, skipping the refreshes in between; a step covers the whole intervals that passed,
// up to kMaxIntervals, and time beyond that (a stall, a debugger) is dropped, not replayed.
// Pure: the host passes the clock in, so a test can fake it.
#pragma once

namespace bwhost {

class FramePacer {
  public:
    static constexpr int kMaxIntervals = 4;

    // What to do at one refresh: step the game by `dt` seconds, or draw nothing and wait.
    struct Step {
        bool run = false;
        double dt = 0;
    };

    // Called at every refresh with the time now and the game's animation interval (seconds).
    Step onRefresh(double now, double interval) {
        if (!started_) {
            // The first refresh (or the first after a restart) draws at once, moving nothing.
            started_ = true;
            last_ = now;
            owed_ = 0;
            return {true, 0};
        }
        if (now > last_) owed_ += now - last_;
        last_ = now;
        // Refreshes do not come exactly on time: one a little early still counts, and the
        // difference is carried, so the steps keep to the interval on average.
        const double slack = interval / 4;
        int intervals = 0;
        while (owed_ + slack >= interval * (intervals + 1) && intervals < kMaxIntervals)
            ++intervals;
        if (intervals == 0) return {};
        owed_ -= interval * intervals;
        if (owed_ + slack >= interval) owed_ = 0;  // the rest of a stall is dropped
        return {true, interval * intervals};
    }

    // The loop stopped (background): the next refresh starts afresh.
    void reset() { started_ = false; }

  private:
    bool started_ = false;
    double last_ = 0;
    double owed_ = 0;  // real time not yet stepped
};

}  // namespace bwhost
