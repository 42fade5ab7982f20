/*
 * Watches the root window for RandR screen, CRTC and output notifications on a connection of its
 * own, and has RandrDisplays catch up through followLayout. fd() gives the descriptor for a
 * caller's poll loop, -1 without a connection or RandR. dispatch drains every queued event and
 * calls followLayout at most once for the batch.
 */
#include "platform/x11/randr_layout_events.h"

#include <xcb/randr.h>

#include "platform/x11/xcb_reply.h"

RandrLayoutEvents::RandrLayoutEvents(RandrDisplays& displays, const char* displayName)
    : displays_(displays), x_(displayName) {
  if (!x_.ok()) return;
  xcb_connection_t* c = x_.get();
  const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
  if (!randr || !randr->present) return;
  firstEvent_ = randr->first_event;
  xcb_randr_select_input(c, x_.root(),
                         XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE |
                             XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
  // Sends the unchecked selection at once; nothing else is sent on this connection before events
  // are awaited.
  xcb_flush(c);
}

int RandrLayoutEvents::fd() const {
  return x_.ok() && firstEvent_ != 0 ? xcb_get_file_descriptor(x_.get()) : -1;
}

void RandrLayoutEvents::dispatch() {
  if (fd() < 0) return;
  bool changed = false;
  // One look at the layout answers the whole batch.
  while (xcb_generic_event_t* raw = xcb_poll_for_event(x_.get())) {
    const XcbReply<xcb_generic_event_t> event(raw);
    // The 0x80 bit marks events sent by SendEvent; masking it counts those as well.
    const std::uint8_t type = event->response_type & 0x7F;
    // RRNotify carries the CRTC and output change subtypes, so either kind counts.
    changed |= type == firstEvent_ + XCB_RANDR_SCREEN_CHANGE_NOTIFY || type == firstEvent_ + XCB_RANDR_NOTIFY;
  }
  if (changed) displays_.followLayout();
}
