#pragma once

// A line on the terminal that says what the tool is doing while a job takes
// longer than a second: the step and the seconds so far, rewritten in place
// once a second and cleared at the end. Off unless the target is a terminal,
// so redirected error output never gets it.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class TProgress {
public:
    // Shows on Fd when Enabled, after Delay; one helper thread does the waiting.
    TProgress(int Fd, bool Enabled, std::chrono::milliseconds Delay = std::chrono::seconds(1));
    // Clears the line when it was shown.
    ~TProgress();
    TProgress(const TProgress&) = delete;
    TProgress& operator=(const TProgress&) = delete;

    // The step now under way ("Lesen", "PDF setzen"); shown at the next refresh.
    void Step(const std::string& Text);
    // Writes Text to the same terminal, clearing the progress line first; the
    // next refresh shows it again.
    void Interject(const std::string& Text);
    // Clears the line before other output goes to the terminal, and stops.
    void Done();

private:
    void Run();
    void Show(); // with FLock held

    const int FFd;
    const std::chrono::milliseconds FDelay;
    const std::chrono::steady_clock::time_point FStart;
    std::mutex FLock;
    std::condition_variable FWake;
    std::string FStep;
    bool FStop = false;
    bool FShown = false;
    std::thread FThread;
};
