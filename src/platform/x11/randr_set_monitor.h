#pragma once

// RandR's SetMonitor request, sent as the protocol lays it out: libxcb 1.15's
// own request builder miscounts its parts and aborts.

#include <xcb/randr.h>

// A monitor of `info`'s name and place, made of `output` (XCB_NONE: of no
// output, an area of the screen alone).
xcb_void_cookie_t setMonitorChecked(xcb_connection_t* c, xcb_window_t root, xcb_randr_monitor_info_t info,
                                    xcb_randr_output_t output);
