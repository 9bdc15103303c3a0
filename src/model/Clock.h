#pragma once

// The local date and time as files record it. Writers take it as an argument,
// so the caller decides the stamp: the command line and the editor read Now(),
// tests pass a fixed time and compare output byte for byte.

struct TDateTime {
    int Year = 0;
    int Month = 0;  // 1-12
    int Day = 0;    // 1-31
    int Hour = 0;   // 0-23
    int Minute = 0;
    int Second = 0;
};

// The local time of the machine.
TDateTime Now();
