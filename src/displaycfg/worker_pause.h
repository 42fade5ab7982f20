#pragma once

// The hand-off with the transfer worker before the display configuration
// changes. Kept in one place so that the fixed wait can become a handshake in
// which the worker reports that it is parked between passes.

// Asks the worker to pause and waits until a frame under way has finished.
void PauseTransferWorker();

// Lets the worker run again.
void ResumeTransferWorker();
