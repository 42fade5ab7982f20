#pragma once

// The frame pump: one thread that, pass after pass, asks the panel for its
// status and either lets it rest or captures the screen and uploads it.

#include "common/handles.h"
#include "common/result_codes.h"

// The thread function; returns 1 once `transferState` says stop. `owner` owns
// the clear-blur failure box.
int GetPict(WindowHandle owner);

// One pass of the loop, including its pause; false once the worker must stop.
bool TransferPass(WindowHandle owner);

// Captures the picture for `disp_mode` from the source of `cap_mode`; sends the
// one-time full refresh before the first capture.
ResultCode CaptureScreenImage();

// Uploads `captureBuffer` with the member for `disp_mode`, `grayMode` and
// `mainScreenForceMode`.
ResultCode SendScreenImage();

// Sends an all-black frame so that the panel redraws from black. On failure
// its box and pause come after the pass (TransferGate::afterPass).
ResultCode ClearBlurScreen(WindowHandle owner);

// The worker's warning: a box that closes itself where the platform has one,
// then the error pause.
void ShowTimedWarning(const char* text);
