/*
 * Sends printf-style trace lines, each prefixed "Video : ", to the engine's debug print.
 */
#include "trace.h"

#include "ddi/engine_services.h"

void VDispTrace(const char* format, ...) {
  static char prefix[] = "Video : ";
  va_list ap;
  va_start(ap, format);
  EngDebugPrint(prefix, const_cast<char*>(format), ap);
  va_end(ap);
}
