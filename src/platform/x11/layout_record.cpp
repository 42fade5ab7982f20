/*
 * Keeps a file record of the display layout and ties it to the X server by a random token stored
 * as a property of the root window. saveOnce reads the layout, writes the record file and then
 * sets the token; remove deletes both; RestoreLeftLayout, at a later start, reads the file,
 * compares its token with the server's and restores the layout only when they match. The file and
 * the property are the shared state, and a record counts as live only while the two agree.
 */
#include "platform/x11/layout_record.h"

#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/x11/display_key.h"
#include "platform/x11/layout_snapshot.h"
#include "platform/x11/own_files.h"
#include "platform/x11/randr_layout.h"
#include "platform/x11/xcb_reply.h"

namespace {

constexpr const char* kFilePrefix = "/display-layout-";
// Sixteen random bytes give a token of 32 hex characters.
constexpr std::size_t kTokenBytes = 16;
// Far beyond a token; a longer property is not ours.
constexpr std::uint32_t kMaxTokenWords = 16;

// Per user: two users' programs on one display keep their own records.
std::string tokenAtomName() { return "_KELVARO_LAYOUT_RECORD_" + std::to_string(::getuid()); }

// With create false the atom is only looked up, so reading or clearing the token never makes an
// atom the server did not have; NONE stands for an absent atom or a failed request.
xcb_atom_t tokenAtom(xcb_connection_t* c, bool create) {
  const std::string name = tokenAtomName();
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      c, xcb_intern_atom(c, create ? 0 : 1, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Empty when the atom or the property is missing, the reply fails or the format is not 8-bit; at
// most kMaxTokenWords four-byte units, 64 bytes, are read.
std::string serverToken(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  const xcb_atom_t atom = tokenAtom(c, false);
  if (atom == XCB_ATOM_NONE) return std::string();
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      c, xcb_get_property(c, 0, x.root(), atom, XCB_ATOM_STRING, 0, kMaxTokenWords), nullptr));
  if (!reply || reply->format != 8) return std::string();
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// A checked request: true only when the server reported no error for replacing the property.
bool setServerToken(const XcbConnection& x, const std::string& token) {
  xcb_connection_t* c = x.get();
  const xcb_atom_t atom = tokenAtom(c, true);
  if (atom == XCB_ATOM_NONE) return false;
  const XcbReply<xcb_generic_error_t> error(xcb_request_check(
      c, xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, x.root(), atom, XCB_ATOM_STRING, 8,
                                     static_cast<std::uint32_t>(token.size()), token.data())));
  return !error;
}

// Waits for the server: a connection closed at once after it may leave the
// request undone.
void clearServerToken(const XcbConnection& x) {
  xcb_connection_t* c = x.get();
  const xcb_atom_t atom = tokenAtom(c, false);
  if (atom == XCB_ATOM_NONE) return;
  XcbReply<xcb_generic_error_t>(xcb_request_check(c, xcb_delete_property_checked(c, x.root(), atom)));
}

// Empty when getrandom fills fewer than all the bytes, which makes saveOnce fail; each byte
// becomes two lower-case hex digits.
std::string newToken() {
  unsigned char bytes[kTokenBytes];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) return std::string();
  std::string token;
  for (const unsigned char b : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", b);
    token += hex;
  }
  return token;
}

// The text before the last slash, which is the record's directory because every record path holds
// kFilePrefix.
std::string parentOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

}  // namespace

std::string layoutRecordPath(const std::string& directory, const char* displayName) {
  return directory.empty() ? std::string() : directory + kFilePrefix + displayKey(displayName);
}

// True without work when already saved or when no path is kept. The file is written before the
// token is set: a run killed between the two leaves a record whose token the server lacks, which
// the next start drops as stale, and a token that cannot be set removes the file again.
bool LayoutRecord::saveOnce(const XcbConnection& x, const std::string& monitor) {
  if (saved_ || path_.empty()) return true;
  LayoutSnapshot layout;
  if (!readLayout(x, monitor, layout)) return false;
  layout.token = newToken();
  if (layout.token.empty() || makeDirectories(parentOf(path_)) != 0) return false;
  if (replaceOwnFile(path_, formatSnapshot(layout), OwnLinks::Refuse) != 0) return false;
  if (!setServerToken(x, layout.token)) {
    removeOwnFile(path_, OwnLinks::Refuse);
    return false;
  }
  saved_ = true;
  return true;
}

// Does nothing unless this run saved a record; the file goes before the token.
void LayoutRecord::remove(const XcbConnection& x) {
  if (!saved_) return;
  removeOwnFile(path_, OwnLinks::Refuse);
  clearServerToken(x);
  saved_ = false;
}

std::string RestoreLeftLayout(const XcbConnection& x, const std::string& path) {
  if (path.empty()) return std::string();
  std::string text;
  // Any read error other than a missing file leaves the file where it is and is only reported.
  if (const int e = readOwnFile(path, text, OwnLinks::Refuse)) {
    if (e == ENOENT) return std::string();
    return "the layout record " + path + " cannot be read (" + std::strerror(e) + "), left as it is";
  }
  LayoutSnapshot layout;
  std::string error;
  if (!parseSnapshot(text, layout, error)) {
    removeOwnFile(path, OwnLinks::Refuse);
    return "the layout record " + path + " is damaged (" + error + "), removed";
  }
  // A missing property reads as empty, and that never equals a parsed token because complete()
  // rejects an empty one.
  if (serverToken(x) != layout.token) {
    removeOwnFile(path, OwnLinks::Refuse);
    return "the layout record " + path + " is of an earlier X session, removed without restoring " +
           describeSnapshot(layout);
  }
  // The record and the token go even when parts of the layout could not be restored; each failure
  // is appended, so failures a and b end the message with "; but a, b".
  const std::vector<std::string> failures = restoreLayout(x, layout);
  removeOwnFile(path, OwnLinks::Refuse);
  clearServerToken(x);
  std::string said = "a run that did not end left the display layout changed; restored the layout it found: " +
                     describeSnapshot(layout);
  for (std::size_t i = 0; i < failures.size(); ++i) said += (i == 0 ? "; but " : ", ") + failures[i];
  return said;
}
