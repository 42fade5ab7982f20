#include "platform/x11/randr_set_monitor.h"

#include <sys/uio.h>
#include <xcb/xcbext.h>

#include <cstdint>

namespace {

struct SetMonitorRequest {
  std::uint8_t majorOpcode;
  std::uint8_t minorOpcode;
  std::uint16_t length;
  xcb_window_t window;
  xcb_randr_monitor_info_t info;  // with no outputs
};
static_assert(sizeof(SetMonitorRequest) == 32);

}  // namespace

xcb_void_cookie_t setMonitorChecked(xcb_connection_t* c, xcb_window_t root,
                                    const xcb_randr_monitor_info_t& info) {
  static const xcb_protocol_request_t kRequest = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
  SetMonitorRequest request{};  // opcode and length are filled in by xcb
  request.window = root;
  request.info = info;
  iovec parts[3];  // xcb_send_request uses the two before the request
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  return {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kRequest)};
}
