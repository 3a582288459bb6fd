// The text-checking layer's logging category ("quillet.textchecking").
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTextChecking)
