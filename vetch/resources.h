// Finding the application's resources (the editor script, style sheets, ...) by name and type.
#pragma once

#include <QString>

// The first existing file of: $QUILLET_RESOURCE_DIR/name.type, <application dir>/../share/quillet/
// name.type, and the build's resource folder; empty when none exists.
QString resourcePath(const QString& name, const QString& type);
