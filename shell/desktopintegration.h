// Registers Quillet with the desktop: its .desktop entry and the MIME type of outline files,
// installed or refreshed under the user's XDG data folder.
#pragma once

#include <QString>

namespace DesktopIntegration {

inline constexpr const char* OutlineMimeType = "text/x-quillet";

// Writes the entry and the MIME package, then asks the desktop databases to refresh (when
// their tools exist). Returns false when a file could not be written; launch goes on.
bool install(const QString& executablePath);

QString desktopEntryPath();
QString mimePackagePath();

} // namespace DesktopIntegration
