// The arithmetic of frame pacing: how many simulation steps a display frame holds, and how long
// the CPU throttle sleeps after a slice of computing.
#pragma once

namespace trakona {

// Steps per frame for the next frame when the last one computed `steps` steps in `seconds`: aims
// at 0.3 s of computing per frame, at most doubling per frame and never below 1.
int adaptStepsPerFrame(int steps, double seconds);

// Milliseconds to sleep for a throttle of `throttlePercent` (1..100) after `elapsed` seconds since
// the throttle reference time: none (-1) while the slice is shorter than 0.02 s (the reference is
// kept), 0 for a slice of 5 s or more or at 100 % (the reference moves on), else
// (100 - T) x elapsed / T seconds as whole milliseconds.
long long throttleSleepMs(double elapsed, int throttlePercent);

} // namespace trakona
