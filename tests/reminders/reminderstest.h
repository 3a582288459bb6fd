// A script context with an outline, and a reminders store in a temporary folder (the store's
// folder setting points there for the test).
#pragma once

#include "scripttest.h"

#include "reminders/remindersstore.h"
#include "reminders/vdirstore.h"
#include "services/userdefaults.h"
#include "vetch/outline/outline.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

class RemindersTest : public ScriptTest {
protected:
    // Points the store's folder setting at the temporary folder and clears any default list an
    // earlier test chose, so each test starts with an empty store and no choice made.
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Without a usable temporary folder every store call would act on the wrong place, so the
        // test stops here.
        ASSERT_TRUE(storeDir.isValid());
        userDefaults().setObject(storeDir.path(), RemindersStore::FolderKey);
        userDefaults().removeObject(RemindersStore::DefaultListKey);
        // Built on the context the base class sets up, hence only after ScriptTest::SetUp.
        outline.emplace(Vetch::makeOutline(*context, QStringLiteral("org.quillet.text"), QString()));
    }

    void TearDown() override
    {
        // Both settings are removed so no later test sees this test's folder or chosen list.
        userDefaults().removeObject(RemindersStore::FolderKey);
        userDefaults().removeObject(RemindersStore::DefaultListKey);
        // The outline goes before the base class tears down, because it was made from the base's
        // context.
        outline.reset();
        ScriptTest::TearDown();
    }

    // A list folder with an optional "displayname" and "color".
    ReminderList makeList(const QString& folder, const QString& displayName = {}, const QString& color = {})
    {
        // mkpath also succeeds when the folder already exists, so asking for the same list twice
        // works.
        QDir(storeDir.path()).mkpath(folder);
        const QString path = storeDir.path() + QLatin1Char('/') + folder;
        // isNull, not isEmpty: the default {} writes no file, while an explicit empty string
        // writes an empty one.
        if (!displayName.isNull())
            writeFile(path + QStringLiteral("/displayname"), displayName.toUtf8());
        if (!color.isNull())
            writeFile(path + QStringLiteral("/color"), color.toUtf8());
        // The list is read back through Vdir, so its fields are what the store itself would see in
        // that folder.
        return Vdir::readList(path);
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // A file that cannot be opened reads as empty bytes, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Every file below the store's folder, hidden ones included, with its bytes.
    QMap<QString, QByteArray> snapshot() const
    {
        QMap<QString, QByteArray> files;
        // Hidden files count too, and subfolders are walked, so every list's files appear.
        QDirIterator it(storeDir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Keys are paths relative to the store's folder, so snapshots from different temporary
            // folders can be compared.
            files.insert(QDir(storeDir.path()).relativeFilePath(path), readFile(path));
        }
        return files;
    }

    // A minimal VTODO file's text with the given lines inside the VTODO.
    static QByteArray todo(const QString& uid, const QStringList& lines)
    {
        // Lines end in CRLF as iCalendar requires; a caller's line may itself hold several
        // CRLF-joined lines, such as a whole VALARM.
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:%1\r\n").arg(uid);
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("END:VTODO\r\nEND:VCALENDAR\r\n");
        return text.toUtf8();
    }

    // The reminders of a fetch, after the main thread got the answer.
    std::optional<QList<Reminder>> fetch(bool defaultListOnly, bool includeCompleted, std::optional<RemindersError>* error = nullptr)
    {
        bool answered = false;
        std::optional<QList<Reminder>> result;
        // The first argument is true, the access flag that store_test passes as false for refused
        // access.
        RemindersStore::fetchReminders(true, defaultListOnly, includeCompleted,
                                       [&](std::optional<QList<Reminder>> reminders, std::optional<RemindersError> e) {
                                           answered = true;
                                           result = std::move(reminders);
                                           // The error is copied out only when the caller asked
                                           // for it.
                                           if (error)
                                               *error = e;
                                       });
        // The answer arrives through the event loop, so the wait runs events for up to five
        // seconds; without an answer the result stays empty.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        return result;
    }

    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir storeDir;
    // Optional because it can only be built in SetUp, after the base's context exists.
    std::optional<Outline> outline;
};
