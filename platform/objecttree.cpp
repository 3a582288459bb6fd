/*
 * Searches and describes the QObject tree. objectNamed visits every child object in pre-order.
 * subtreeDescription builds tab-indented lines through describe, which recurses only into widget
 * children, so non-widget objects are left out together with everything under them.
 */
#include "platform/objecttree.h"

#include <QColor>
#include <QObject>
#include <QWidget>

namespace platform {

namespace {

// One decimal place, formatted by printf: 1.0f gives "1.0" and 0.5f gives "0.5".
QString component(float value)
{
    return QString::asprintf("%.1f", double(value));
}

void describe(const QWidget* widget, int depth, QString& out)
{
    out += QString(depth, QLatin1Char('\t'));
    out += QLatin1Char('<') + QLatin1String(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        out += QStringLiteral(" name=") + widget->objectName();
    if (widget->isHidden())
        out += QStringLiteral(" hidden=true");
    // geometry() is in the parent's coordinates, so each frame is relative to the line above it.
    const QRect frame = widget->geometry();
    out += QStringLiteral(" frame=(%1, %2, %3, %4)")
               .arg(frame.x())
               .arg(frame.y())
               .arg(frame.width())
               .arg(frame.height());
    if (widget->autoFillBackground()) {
        // The colour is the palette entry of the widget's background role. It is converted to RGB
        // so that getRgbF yields components in the range 0 to 1.
        const QColor colour = widget->palette().color(widget->backgroundRole()).toRgb();
        float r = 0, g = 0, b = 0, a = 0;
        colour.getRgbF(&r, &g, &b, &a);
        out += QStringLiteral(" backgroundColor=(%1, %2, %3, %4)")
                   .arg(component(r), component(g), component(b), component(a));
    }
    out += QStringLiteral(">\n");
    // Children are visited in children() order. A non-widget child is skipped together with any
    // widgets below it.
    for (const QObject* child : widget->children()) {
        if (child->isWidgetType())
            describe(static_cast<const QWidget*>(child), depth + 1, out);
    }
}

} // namespace

QObject* objectNamed(QObject* root, const QString& name)
{
    // Rejecting an empty name up front means objects without a name can never match.
    if (!root || name.isEmpty())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QObject* child : root->children()) {
        if (QObject* found = objectNamed(child, name))
            return found;
    }
    return nullptr;
}

QString subtreeDescription(const QWidget* root)
{
    QString out;
    if (root)
        describe(root, 0, out);
    return out;
}

} // namespace platform
