/*
 * Defines the sidebar logging category that its header declares.
 */
#include "sidebar/outlinesidebarlogging.h"

Q_LOGGING_CATEGORY(lcOutlineSidebar, "quillet.sidebar")
