#pragma once

// The hand-off with the transfer worker around a change of the display
// configuration.

// Asks the worker to pause, waits until it is parked between passes, then
// lets the display settle briefly.
void PauseTransferWorker();

// Lets the worker run again.
void ResumeTransferWorker();
