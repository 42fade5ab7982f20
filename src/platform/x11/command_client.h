#pragma once

// The command line's side of the commands to the running copy
// (kelvaro --clear-ghost, kelvaro --mode mirror-800x600).

#include <string>
#include <vector>

// How long the command line waits for the running copy's answer: a mode
// change takes a second or two, more while one of its boxes waits.
inline constexpr int kCommandAnswerMs = 60000;

// Sends `command` to the copy that runs for this user on the first display
// of `keys` where one runs, and says on stderr what went wrong; the exit
// status: 0 done, 1 not done.
int SendCommandToRunningCopy(const std::string& command, const std::vector<std::string>& keys);
