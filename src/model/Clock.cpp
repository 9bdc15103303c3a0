/*
 * Returns the machine's local time, or a fixed time once SetFixedClock has set one; a null
 * argument clears it. gFixed is a single process-wide value, not one per thread.
 */
#include "model/Clock.h"

#include <ctime>
#include <optional>

namespace {

std::optional<TDateTime> gFixed;

} // namespace

TDateTime Now()
{
    if (gFixed)
        return *gFixed;
    std::time_t t = std::time(nullptr);
    std::tm local {};
    localtime_r(&t, &local);
    TDateTime d;
    d.Year = local.tm_year + 1900;
    d.Month = local.tm_mon + 1;
    d.Day = local.tm_mday;
    d.Hour = local.tm_hour;
    d.Minute = local.tm_min;
    d.Second = local.tm_sec;
    return d;
}

void SetFixedClock(const TDateTime* Fixed)
{
    if (Fixed)
        gFixed = *Fixed;
    else
        gFixed.reset();
}
