/*
 * Defines the text-checking logging category that the header declares.
 */
#include "platform/textchecking/logging.h"

Q_LOGGING_CATEGORY(lcTextChecking, "quillet.textchecking")
