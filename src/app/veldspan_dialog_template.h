#pragma once

#include "platform/dialog_template.h"

// The main window, dialog resource 102.
const DialogTemplate& VeldspanDialogTemplate();
