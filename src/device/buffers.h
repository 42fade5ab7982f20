#pragma once

#include "common/result_codes.h"

// Allocates every session buffer once, zero-filled, for the largest panel mode,
// clears `clearType` and gives the command wrappers their fixed fields.
// Returns 0 or kErrAllocation (after releasing whatever was allocated).
ResultCode OV_AllocBuffers();

// True once every session buffer is allocated. Start-up goes on after a failed
// allocation, so the users of the buffers check first.
bool OV_BuffersReady();

// Releases every buffer that is set; harmless to call twice.
void OV_FreeBuffers();

// Fixed fields of both command wrappers; each command rewrites what varies.
void OV_InitCommandBlocks();
