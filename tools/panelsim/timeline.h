#pragma once

// The emulated bus's clock. With real timing it keeps pace with the wall
// clock: a transfer ends no earlier than the panel would have answered, and
// its caller waits until then. With instant timing it only adds up what the
// transfers would have taken, starting from zero, and nobody waits.

#include "panel_timing.h"
#include "panelsim.h"

namespace panelsim {

class Timeline {
 public:
  void setTiming(Timing timing);
  // Instant timing counts from zero again; the wall clock goes on.
  void restart();

  Nanoseconds now() const;
  // The bus is taken for `span`, from now or from `notBefore` if that is later.
  void pass(Nanoseconds span, Nanoseconds notBefore = Nanoseconds::zero());

  // When the caller of the transfers so far may go on: zero with instant
  // timing, or while less than a wait's worth is due. Read under the
  // emulator's lock and handed to waitUntil outside it.
  Nanoseconds dueForCaller() const;
  // The one place where the emulated calls wait, on the wall clock.
  static void waitUntil(Nanoseconds due);

 private:
  Timing timing_ = Timing::Real;
  Nanoseconds end_ = Nanoseconds::zero();  // when the last transfer ends
};

}  // namespace panelsim
