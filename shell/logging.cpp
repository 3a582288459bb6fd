/*
 * Defines lcShell, the shell's logging category, under the name "quillet.shell".
 */
#include "shell/logging.h"

Q_LOGGING_CATEGORY(lcShell, "quillet.shell")
