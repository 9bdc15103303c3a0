#pragma once

// The local date and time as files record it. Everything that stamps a file
// reads the clock here, so tests can fix it and compare output byte for byte.

struct TDateTime {
    int Year = 0;
    int Month = 0;  // 1-12
    int Day = 0;    // 1-31
    int Hour = 0;   // 0-23
    int Minute = 0;
    int Second = 0;
};

// The local time of the machine, or the fixed time while one is set.
TDateTime Now();

// For tests: Now() returns a copy of *Fixed from here on; nullptr restores the real clock.
void SetFixedClock(const TDateTime* Fixed);
