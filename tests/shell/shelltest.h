// What the shell's tests share: the application's script context, made from the real editor
// script the first time a test asks, and a file's bytes.
#pragma once

#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ShellTest {

inline VetchScriptContext& context()
{
    if (!VetchOutline::hasSharedContext())
        VetchOutline::setSharedContext(new VetchScriptContext(resourcePath(QStringLiteral("vetcheditor"), QStringLiteral("js"))));
    return *VetchOutline::sharedContext();
}

inline QByteArray read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace ShellTest
