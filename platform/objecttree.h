#pragma once

#include <QString>

class QObject;
class QWidget;

// Searches and descriptions of the object tree, which stands in for layer trees.
namespace platform {

// `root` when its objectName is `name`, else the first match among its children, depth-first in
// pre-order. An object without a name never matches. nullptr when nothing matches.
QObject* objectNamed(QObject* root, const QString& name);

// One line per widget, children below their parent with one more tab:
// "<Class name=... hidden=true frame=(x, y, w, h) backgroundColor=(r, g, b, a)>", where name, hidden
// and backgroundColor appear only when set (the colour when the widget fills its background).
QString subtreeDescription(const QWidget* root);

} // namespace platform
