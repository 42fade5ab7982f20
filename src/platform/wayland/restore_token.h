#pragma once

#include <string>

// The screen-cast portal's restore token for one output, kept in the user's
// state folder so that the user is asked once which monitor to share, not
// at every start. The file is ours alone (0600, in a 0700 folder), replaced
// whole, and never read or written through a link.
class RestoreToken {
 public:
  // The token of `output` kept under `stateDirectory`; empty: none is kept.
  RestoreToken(std::string stateDirectory, const std::string& output);

  // The kept token, empty when there is none.
  std::string read() const;
  // Keeps `token` in place of the one kept; false when it could not.
  bool write(const std::string& token) const;

 private:
  std::string directory_;
  std::string path_;
};
