/*
 * Defines the lcPlatform logging category that platform code, such as printing, writes its
 * warnings under.
 */
#include "platform/logging.h"

Q_LOGGING_CATEGORY(lcPlatform, "quillet.platform")
