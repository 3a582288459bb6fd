/*
 * Defines the lcServices category that the header declares for the services' messages.
 */
#include "services/logging.h"

Q_LOGGING_CATEGORY(lcServices, "quillet.services")
