#pragma once

// The folder the emulated panel and the session write into. It may be any
// folder the user names (PANELSIM_DIR=$HOME): only the files named here are
// ours; everything else in it is left as it is.

#include <string>

inline constexpr const char* kTranscriptFile = "transcript.jsonl";
inline constexpr const char* kPanelPictureFile = "panel.png";
inline constexpr const char* kPanelPhotoFile = "desktop-on-panel.png";

// Makes the folder when it is missing and removes our files of an earlier
// run from it (the transcript is appended to). Empty on success, else why
// the folder cannot be used.
std::string preparePanelFolder(const std::string& dir);
