#pragma once

// The marker of a finished installation: "installFlag" beside the executable,
// empty; only its existence counts.

inline constexpr const char* kInstallFlagName = "installFlag";

// Whether the marker can be opened for reading.
bool InstallMarkerPresent();

// Creates the marker, or opens and leaves an existing one as it is.
void CreateInstallMarker();
