/*
 * Sends RandR's SetMonitor request from a struct laid out as the wire format. The struct is 36
 * bytes with its one output, or is cut to 32 bytes when there is none. The request goes out as
 * checked, so callers collect the error with xcb_request_check.
 */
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
  xcb_randr_monitor_info_t info;
  xcb_randr_output_t output;  // sent where info.nOutput is 1
};
// These checks hold the layout to the protocol's sizes.
static_assert(sizeof(SetMonitorRequest) == 36);
constexpr std::size_t kWithoutOutput = sizeof(SetMonitorRequest) - sizeof(xcb_randr_output_t);
static_assert(kWithoutOutput == 32);

}  // namespace

xcb_void_cookie_t setMonitorChecked(xcb_connection_t* c, xcb_window_t root, xcb_randr_monitor_info_t info,
                                    xcb_randr_output_t output) {
  // One part, the RandR extension, SetMonitor's opcode, and 1 because the request has no reply.
  static const xcb_protocol_request_t kRequest = {1, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
  SetMonitorRequest request{};  // opcode and length are filled in by xcb
  request.window = root;
  // The output count is set here whatever `info` held.
  info.nOutput = output == XCB_NONE ? 0 : 1;
  request.info = info;
  request.output = output;
  iovec parts[3];  // xcb_send_request uses the two before the request
  parts[2].iov_base = &request;
  // With no output, the trailing output field is left out of the sent bytes.
  parts[2].iov_len = output == XCB_NONE ? kWithoutOutput : sizeof request;
  return {xcb_send_request(c, XCB_REQUEST_CHECKED, parts + 2, &kRequest)};
}
