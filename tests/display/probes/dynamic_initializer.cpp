// Not part of the driver: a file-scope value computed when the image loads. Kernel
// mode runs no such code, so an image carrying it must be refused.
#include "device.h"

ULONG g_probeEngineVersion = g_iEngineVersion + 1;
