/*
 * Draws the progress line from one helper thread. That thread holds FLock except while it waits:
 * it sleeps for FDelay, then redraws the step and the elapsed seconds once a second until Done
 * sets FStop. Step and Interject take the same lock, so their writes never land in the middle of a
 * redraw. The destructor calls Done; a second call finds the thread already joined and the line
 * already cleared.
 */
#include "Progress.h"

#include <string_view>
#include <unistd.h>

namespace {

void WriteAll(int Fd, std::string_view S)
{
    while (!S.empty()) {
        // Loops because write may take only part of the text; a short write resumes with the rest.
        const ssize_t n = ::write(Fd, S.data(), S.size());
        if (n <= 0)
            return; // the progress line is a courtesy: a failing terminal is ignored
        S.remove_prefix(static_cast<std::size_t>(n));
    }
}

} // namespace

TProgress::TProgress(int Fd, bool Enabled, std::chrono::milliseconds Delay)
    : FFd(Fd), FDelay(Delay), FStart(std::chrono::steady_clock::now())
{
    if (Enabled)
        FThread = std::thread([this] { Run(); });
}

TProgress::~TProgress()
{
    Done();
}

void TProgress::Step(const std::string& Text)
{
    std::lock_guard<std::mutex> lock(FLock);
    FStep = Text;
}

void TProgress::Interject(const std::string& Text)
{
    std::lock_guard<std::mutex> lock(FLock);
    // "\r\x1b[K" moves back to the start of the line and erases it, so the text replaces the
    // progress line. It does not end up after it.
    WriteAll(FFd, FShown ? "\r\x1b[K" + Text : Text);
    FShown = false;
}

void TProgress::Done()
{
    {
        std::lock_guard<std::mutex> lock(FLock);
        FStop = true;
    }
    FWake.notify_all();
    if (FThread.joinable())
        FThread.join();
    if (FShown) {
        WriteAll(FFd, "\r\x1b[K");
        FShown = false;
    }
}

void TProgress::Show()
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - FStart).count();
    WriteAll(FFd, "\r\x1b[K" + FStep + " \u2026 " + std::to_string(seconds) + " s");
    FShown = true;
}

void TProgress::Run()
{
    std::unique_lock<std::mutex> lock(FLock);
    // A Done that comes within the delay ends the thread before anything is shown, so a short job
    // never prints a line.
    if (FWake.wait_for(lock, FDelay, [this] { return FStop; }))
        return;
    for (;;) {
        Show();
        if (FWake.wait_for(lock, std::chrono::seconds(1), [this] { return FStop; }))
            return;
    }
}
