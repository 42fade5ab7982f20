#pragma once

// Arranges the desktop for the panel: the primary screen at the panel size
// (mirror), the virtual display right of it at the panel size (extension), or
// the primary at a size of its own fitted by the capture (force modes). Each
// operation returns 0 or a result code.

#include <cstdint>
#include <span>

#include "common/result_codes.h"

inline constexpr int kScreenModeMain = 1;
inline constexpr int kScreenModeExtension = 2;

// The central switch: mode 1 main or 2 extension, at w x h. Pauses the worker,
// clears the fit, and on success records the size and mode, resumes the
// worker and stores the parameter file.
ResultCode OV_ChangeScreenMode(int mode, int w, int h);

// Sets the primary screen to w x h for this session only.
ResultCode OV_ChangeMainScreenRes(int w, int h);

// Sets the virtual display to w x h, stored for all users.
ResultCode OV_ChangeExtScreenRes(int w, int h);

// Attaches the virtual display at 800 x 600 right of the primary screen.
ResultCode OV_EnableMonitor();

// Detaches the virtual display.
ResultCode OV_DisableMonitor();

// Force mode at the primary's start-up size; the caller has set the fit.
// Resumes the worker only while a panel is open.
ResultCode OV_ChangeMainScreenModeForce();

// Force mode at m_ScreenWidthT x m_ScreenHeightT (a size of 0, never chosen,
// keeps the primary's current size), keeping the fit.
ResultCode OV_ChangeMainScreenModeForceSolution2();

// Gives the primary screen its start-up mode back; the platform's answer is
// not looked at.
ResultCode OV_RestoreMainScreenRes();

// 1 when the primary's size differs from its start-up size, else 0.
int OV_MainScreenResChanged();

// 0 when the primary display offers a mode of exactly w x h, else
// kErrModeUnavailable.
ResultCode OV_CheckMainScreenRes(int w, int h);

struct Resolution {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const Resolution&, const Resolution&) = default;
};
inline constexpr int kMaxResolutions = 16;

// The primary's sizes above 800 x 600 up to 1600 x 1200 (that size itself
// excluded), each once, in the platform's order; returns how many, at most 16.
int OV_GetMainScreenResList(std::span<Resolution, kMaxResolutions> list);
