#pragma once

// RandR's SetMonitor request, sent as the protocol lays it out: libxcb 1.15's
// own request builder miscounts its parts and aborts.

#include <xcb/randr.h>

xcb_void_cookie_t setMonitorChecked(xcb_connection_t* c, xcb_window_t root,
                                    const xcb_randr_monitor_info_t& info);
