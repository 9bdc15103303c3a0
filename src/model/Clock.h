#pragma once
// Local date and time, read through one seam so tests can fix it.
struct TDateTime { int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0; };
TDateTime Now();
// Tests fix the clock; nullptr returns to the real local clock.
void SetFixedClock(const TDateTime* Fixed);
