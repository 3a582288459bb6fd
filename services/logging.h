// The services' logging category. Its warnings are faults a test fails on unless it expects
// them (the test mains watch every "quillet." category).
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcServices)
