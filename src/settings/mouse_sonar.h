#pragma once

// The system's pointer-location ring, which the pointer-tracking boxes switch.
// It is the user's own setting, kept in their profile: the program notes it
// before switching it first and gives it back at exit.

// Switches the ring on or off; false where the system has no ring.
bool switchMouseSonar(bool on);

// Gives the ring back as the user had it, when the program switched it.
void restoreMouseSonar();
