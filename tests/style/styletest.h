// A fixture over a real script context running the real editor script bundle, with a scratch
// data folder (so the "StyleSheets" folder is the test's own) and the user defaults the sheets
// read cleared before and after. Every script error or warning the test does not expect fails
// it (expectreports.h).
#pragma once

#include "expectreports.h"
#include "scripttest.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"
#include "vetch/resources.h"
#include "vetch/vetchscriptcontext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class StyleTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(scratch.isValid());
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
        clearDefaults();
        ScriptTest::SetUp();
    }

    void TearDown() override
    {
        clearDefaults();
        qputenv("XDG_DATA_HOME", savedDataHome);
    }

    static void clearDefaults()
    {
        userDefaults().removeObject(DefaultsKeys::UserFontSize);
        userDefaults().removeObject(DefaultsKeys::DefaultStyleSheetURL);
    }

    // The user's "StyleSheets" folder of this test (not created).
    QString styleSheetsFolder() const { return scratch.filePath(QStringLiteral("data/Quillet/StyleSheets")); }

    // Writes `text` to `path` (folders made as needed) and answers its URL.
    static QUrl writeFile(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(text);
        return QUrl::fromLocalFile(path);
    }

    QUrl writeSheet(const QString& name, const QByteArray& text)
    {
        return writeFile(scratch.filePath(QStringLiteral("sheets/") + name), text);
    }

    QTemporaryDir scratch;
    QByteArray savedDataHome;
};
