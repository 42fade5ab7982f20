#pragma once

// The fourteen panel conversions. Each reads `captureBuffer` (at the source size
// its name implies, or `curScreenWidth` x `curScreenHeight` for the Resize ones)
// and `grayThresholds` at the start of the call, and overwrites its frame bytes
// in `frameBuffer`; bytes it does not produce keep their contents.

// Full size, 1600 x 1200 source.
void OV_Conv_A16_L();
void OV_Conv_A2_L();
void OV_Conv_A5_L();

// Doubled, 800 x 600 source; frame row 0 is left alone.
void OV_Conv_A5_S();
void OV_Conv_A2_S();
void OV_Conv_A16_S();

// The five above for source lines first .. first + count - 1 only: the frame
// rows other lines make keep their bytes.
void OV_Conv_A16_L_Lines(int first, int count);
void OV_Conv_A2_L_Lines(int first, int count);
void OV_Conv_A5_S_Lines(int first, int count);
void OV_Conv_A2_S_Lines(int first, int count);
void OV_Conv_A16_S_Lines(int first, int count);

// Portrait, turned a quarter turn: 1200 x 1600 and 600 x 800 (doubled) sources.
void OV_Conv_A16_L_H();
void OV_Conv_A2_L_H();
void OV_Conv_A5_S_H();
void OV_Conv_A2_S_H();
void OV_Conv_A16_S_H();

// Stretch fit: a W x H picture in the top-left of the 1600 x 1200 buffer, scaled.
void OV_Conv_A2_Resize();
void OV_Conv_A5_Resize();
void OV_Conv_A16_Resize();
