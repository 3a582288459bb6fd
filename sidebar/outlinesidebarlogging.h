// The sidebar's log category ("quillet.sidebar").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcOutlineSidebar)
