// Scripting documents over D-Bus, on a private bus of the test's own dbus-daemon: the service
// and a client each on their own connection, so every call crosses the bus as another
// program's would.
#include "documents/scriptingservice.h"
#include "outlinedocumenttest.h"
#include "expectreports.h"

#include <QCoreApplication>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QProcess>
#include <gmock/gmock.h>

namespace {

// Starts one private dbus-daemon for the whole suite and kills it when the suite ends. Each test's
// SetUp builds a new ScriptingService on the named "service" connection and starts it. The helpers
// send every request on the separate "client" connection and run the event loop until the reply
// comes, because both connections are served by this one thread. A test registers a document with
// the service, gets back an object path, and then reaches that object through EvaluateScript, the
// standard Properties interface and the ObjectManager at the root path. The two named connections
// stay open until TearDownTestSuite, so every test reuses them.
class PrivateBus {
public:
    PrivateBus()
    {
        // --print-address makes the daemon write its bus address as its first line of output, and
        // --nofork keeps it as this QProcess's own child, so the kill in the destructor reaches
        // the daemon itself.
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                       QStringLiteral("--print-address")});
        // Waits up to 10 s for the address line. If the daemon fails to start or prints nothing,
        // m_address stays empty, and SetUp turns that into a failed assertion instead of a test
        // that hangs.
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        // Waiting after the kill lets the child exit before m_daemon itself is destroyed.
        m_daemon.waitForFinished();
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

QDBusConnection connectBus(const QString& address, const QString& name)
{
    // Qt gives back the already open connection when one with this name exists, so repeated calls
    // share one connection per name. These names are the ones TearDownTestSuite disconnects.
    return QDBusConnection::connectToBus(address, name);
}

// Keeps the D-Bus signals it is connected to.
class SignalRecorder : public QObject {
    Q_OBJECT
public:
    // Whole messages, kept in the order they arrive, so a test can read each signal's arguments.
    QList<QDBusMessage> messages;
public slots:
    void record(const QDBusMessage& message) { messages.append(message); }
};

} // namespace

class ScriptingServiceTest : public OutlineDocumentTest {
protected:
    static void SetUpTestSuite()
    {
        // The base class is set up first, then the daemon, which lives as long as the suite does.
        // Only the service object is made anew for each test.
        OutlineDocumentTest::SetUpTestSuite();
        bus = new PrivateBus;
    }
    static void TearDownTestSuite()
    {
        // Both named connections are closed before the daemon is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("client"));
        delete bus;
        bus = nullptr;
    }
    void SetUp() override
    {
        OutlineDocumentTest::SetUp();
        // An empty address means the daemon never came up. Nothing after this line can work, so
        // the test stops here.
        ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon gave no address";
        service = std::make_unique<ScriptingService>(connectBus(bus->address(), QStringLiteral("service")));
        // The test requires start() to give back nullopt. Any other value fails the test before
        // the body runs.
        ASSERT_EQ(service->start(), std::nullopt);
    }
    void TearDown() override
    {
        // The service is destroyed before the base class's teardown runs.
        service.reset();
        OutlineDocumentTest::TearDown();
    }

    static QDBusConnection client() { return connectBus(bus->address(), QStringLiteral("client")); }

    // A call from the client; the event loop runs meanwhile, so the service can answer.
    static QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                             const QVariantList& arguments = {})
    {
        // Addressed by the service's well-known name, so the daemon routes the call to whichever
        // connection holds that name, here the "service" connection in this process.
        QDBusMessage message = QDBusMessage::createMethodCall(ScriptingService::serviceName, path, interface, method);
        message.setArguments(arguments);
        // The call is asynchronous with a 10 s timeout. A blocking call would stall this thread,
        // and the service has to answer from this same thread.
        QDBusPendingCall pending = client().asyncCall(message, 10000);
        // The 15 s loop deadline is longer than the 10 s call timeout, so the pending call
        // normally ends with either a reply or a timeout error before the loop gives up.
        const QDeadlineTimer deadline(15000);
        while (!pending.isFinished() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return pending.reply();
    }
    static QDBusMessage evaluate(const QString& path, const QString& script, const QString& options = {})
    {
        // Options travel as a JSON string. The default empty string is the no-options case, which
        // the script sees as undefined.
        return call(path, DocumentScriptingObject::interfaceName, QStringLiteral("EvaluateScript"), {script, options});
    }
    static QDBusMessage getProperty(const QString& path, const QString& name)
    {
        // Properties.Get takes the interface name first and the property name second.
        return call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                    {DocumentScriptingObject::interfaceName, name});
    }
    static QString propertyText(const QString& path, const QString& name)
    {
        const QDBusMessage reply = getProperty(path, name);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // Get wraps the value in a QDBusVariant, and unwrapping it gives the property itself.
        // After a failed reply the EXPECT has already recorded the error, and the result is an
        // empty string.
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }
    static DBusManagedObjects managedObjects()
    {
        const QDBusMessage reply = call(ScriptingService::rootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                        QStringLiteral("GetManagedObjects"));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        // qdbus_cast unpacks the reply's map of paths, each mapped to interfaces and their
        // properties, into DBusManagedObjects.
        return qdbus_cast<DBusManagedObjects>(reply.arguments().value(0));
    }
    QString registerWithEditor(OutlineDocument& document)
    {
        // The service is given a function instead of an editor, so the editor it gets is whatever
        // the document has at the moment the function is called. The lambda holds the document by
        // reference, so the document must stay alive while it is registered.
        return service->registerDocument(&document, [&document] { return document.editorForSheet(); });
    }

    // A static inline member, so the one daemon is shared by every test of the suite.
    static inline PrivateBus* bus = nullptr;
    std::unique_ptr<ScriptingService> service;
    // The window that addEditor attaches editors to.
    EditorWindowController window;
};

TEST_F(ScriptingServiceTest, EvaluateScriptRunsInTheEditorWithTheOptionsAndAnswersJson)
{
    // Three tasks: one, two @done and three. The project Home and the plain line A note are not
    // tasks, so //task counts 3, and options.add makes it 13.
    auto document = open(write(QStringLiteral("tasks.txt"), "Home:\n\t- one\n\t- two @done\n- three\nA note\n"));
    addEditor(*document, window);
    const QString path = registerWithEditor(*document);

    // The script takes the editor and the options, as a caller counting tasks would.
    const QDBusMessage count = evaluate(path, QStringLiteral("(editor, options) => editor.outline.evaluateItemPath('//task').length + options.add"),
                                        QStringLiteral("{\"add\": 10}"));
    ASSERT_EQ(count.type(), QDBusMessage::ReplyMessage) << count.errorMessage().toStdString();
    // The answer is JSON text, so the number 13 comes back as the string "13".
    EXPECT_EQ(count.arguments().value(0).toString(), QStringLiteral("13"));

    // Each script's value comes back as compact JSON. An undefined result, from missing options or
    // from a statement with no value, comes back as an empty string.
    const struct {
        const char* script;
        const char* answer;
    } values[] = {
        {"(editor) => editor.outline.root.firstChild.body", "\"Home\""},
        {"(editor, options) => options", ""}, // no options: undefined
        {"null", "null"},
        {"({a: [1, 'x', true]})", "{\"a\":[1,\"x\",true]}"},
        {"var unused = 1;", ""},
    };
    for (const auto& value : values) {
        const QDBusMessage reply = evaluate(path, QString::fromUtf8(value.script));
        // A failure names the script that caused it, so one bad row is easy to find.
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << value.script << ": " << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.arguments().value(0).toString(), QString::fromUtf8(value.answer)) << value.script;
    }
}

// Another program's client: gdbus, as the README shows it, counting the tasks.
TEST_F(ScriptingServiceTest, GdbusCountsTheTasksOfADocument)
{
    // The file starts with a byte-order mark and holds two tasks, one nested under the other, plus
    // a note.
    auto document = open(write(QStringLiteral("tasks.txt"), "\xEF\xBB\xBF- one\n\t- two\nA note\n"));
    addEditor(*document, window);
    const QString path = registerWithEditor(*document);

    // Runs gdbus as a separate process. DBUS_SESSION_BUS_ADDRESS points it at the private bus, so
    // its --session option reaches this test's daemon and not the user's.
    const auto gdbus = [&](const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus->address());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral("gdbus"), QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                                           QStringLiteral("--dest"), ScriptingService::serviceName,
                                                           QStringLiteral("--object-path"), path} + arguments);
        const QDeadlineTimer deadline(15000);
        // Each round runs the event loop, so the service in this process can answer gdbus, and
        // then waits on the child for 10 ms. Calling waitForFinished alone would block the very
        // replies gdbus is waiting for.
        while (process.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            process.waitForFinished(10);
        }
        // stdout and stderr are joined, so a gdbus error message shows up in the failed
        // comparison.
        return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()).trimmed();
    };
    // gdbus prints the reply as a tuple. ('2',) is a one-element tuple holding the JSON string 2,
    // the two tasks.
    EXPECT_EQ(gdbus({QStringLiteral("--method"), QStringLiteral("org.quillet.Quillet.Document.EvaluateScript"),
                     QStringLiteral("(editor) => editor.outline.evaluateItemPath('//task').length"), QStringLiteral("{}")}),
              QStringLiteral("('2',)"));
    // The byte-order mark arrives as the text's first character (gdbus writes it escaped).
    const QString text = gdbus({QStringLiteral("--method"), QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                                DocumentScriptingObject::interfaceName, QStringLiteral("TextContents")});
    // Only the start is compared. It shows the mark followed by the first line.
    EXPECT_TRUE(text.startsWith(QStringLiteral("(<'\\ufeff- one\\n"))) << text.toStdString();
}

TEST_F(ScriptingServiceTest, FailuresAreDBusErrorsWithAMessage)
{
    auto document = open(write(QStringLiteral("a.txt"), "- one\n"));
    addEditor(*document, window);
    const QString path = registerWithEditor(*document);

    {
        // The scope limits the expected script-error report to this one evaluation, before the
        // option checks below.
        ExpectScriptError failure(QRegularExpression(QStringLiteral("the script failed: Error: no such list")));
        const QDBusMessage reply = evaluate(path, QStringLiteral("() => { throw new Error('no such list'); }"));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage);
        // A thrown exception becomes the scriptFailed error, and its message keeps the script's
        // own error text.
        EXPECT_EQ(reply.errorName(), DocumentScriptingObject::ErrorName::scriptFailed);
        EXPECT_THAT(reply.errorMessage().toStdString(), ::testing::HasSubstr("Error: no such list"));
    }
    // An array, a bare number, truncated JSON and text that is not JSON are each refused as
    // InvalidArgs. Together with the object accepted in the first test, this shows that options
    // must be a JSON object.
    for (const char* options : {"[1, 2]", "3", "{\"a\": ", "not json"}) {
        const QDBusMessage reply = evaluate(path, QStringLiteral("() => 1"), QString::fromUtf8(options));
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs")) << options;
    }

    // A document whose window has no editor (or that has no window) runs nothing.
    auto bare = open(write(QStringLiteral("b.txt"), "- two\n"));
    // The callback gives back an empty editor pointer, which is what the service meets for a
    // document without an editor.
    const QString barePath = service->registerDocument(bare.get(), [] { return std::shared_ptr<OutlineEditorType>(); });
    const QDBusMessage reply = evaluate(barePath, QStringLiteral("() => 1"));
    EXPECT_EQ(reply.errorName(), DocumentScriptingObject::ErrorName::noEditor);
    // The error message names the document by its file name.
    EXPECT_THAT(reply.errorMessage().toStdString(), ::testing::HasSubstr("b.txt"));
}

TEST_F(ScriptingServiceTest, TextContentsReadsWhatASaveWritesAndAWriteIsOneUndoableChange)
{
    // A byte-order mark, CRLF line ends, three tabs of indent and no final newline: each one a
    // feature of the file's form that a write must keep.
    const QByteArray text = "\xEF\xBB\xBFHome:\r\n\t- one\r\n\t\t\tdeep note\r\n- two";
    const QString file = write(QStringLiteral("home.txt"), text);
    auto document = open(file);
    const std::shared_ptr<OutlineEditor> editor = addEditor(*document, window);
    const QString path = registerWithEditor(*document);

    // The object answers the byte-order mark as U+FEFF; Qt's D-Bus client drops a leading one
    // as it reads a string, so over the bus the tests compare the rest.
    const QString contents = QStringLiteral("Home:\r\n\t- one\r\n\t\t\tdeep note\r\n- two");
    // Built directly, without the bus and without an editor callback, the object gives the mark as
    // a leading U+FEFF.
    EXPECT_EQ(DocumentScriptingObject(document.get(), {}).textContents(), QChar(0xFEFF) + contents);
    EXPECT_EQ(propertyText(path, QStringLiteral("TextContents")), contents);

    // The new text uses LF line ends and has a final newline, unlike the document's form.
    const QDBusMessage set = call(path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                  {DocumentScriptingObject::interfaceName, QStringLiteral("TextContents"),
                                   QVariant::fromValue(QDBusVariant(QStringLiteral("New:\n\t- a\n- b\n")))});
    ASSERT_EQ(set.type(), QDBusMessage::ReplyMessage) << set.errorMessage().toStdString();
    // The file's form stays the document's: byte-order mark, CRLF, no final newline.
    EXPECT_EQ(propertyText(path, QStringLiteral("TextContents")), QStringLiteral("New:\r\n\t- a\r\n- b"));
    EXPECT_TRUE(document->isDocumentEdited());

    // A single undo restores the old text and clears the edited flag, so the whole write counted
    // as one change.
    editor->performCommand(QStringLiteral("outline-editor:undo"));
    EXPECT_EQ(propertyText(path, QStringLiteral("TextContents")), contents);
    EXPECT_FALSE(document->isDocumentEdited());

    // Saving after the undo writes back the original bytes, mark and line ends included.
    ASSERT_EQ(document->saveTo(file, document->fileType()), std::nullopt);
    EXPECT_EQ(read(file), text);
}

TEST_F(ScriptingServiceTest, NameAndPathOfSavedAndUntitledDocuments)
{
    const QString file = write(QStringLiteral("Groceries.txt"), "- milk\n");
    auto saved = open(file);
    // A document that was never read from a file, so it has no path.
    QuilletDocument untitled;
    const QString savedPath = registerWithEditor(*saved);
    const QString untitledPath = registerWithEditor(untitled);

    EXPECT_EQ(propertyText(savedPath, QStringLiteral("DisplayName")), QStringLiteral("Groceries.txt"));
    EXPECT_EQ(propertyText(savedPath, QStringLiteral("FilePath")), file);
    EXPECT_EQ(propertyText(untitledPath, QStringLiteral("DisplayName")), untitled.displayName());
    // With no file, FilePath is the empty string, not an error.
    EXPECT_EQ(propertyText(untitledPath, QStringLiteral("FilePath")), QString());

    // Read-only: a write is refused.
    const QDBusMessage set = call(savedPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                  {DocumentScriptingObject::interfaceName, QStringLiteral("FilePath"),
                                   QVariant::fromValue(QDBusVariant(QStringLiteral("/tmp/x")))});
    // The refusal comes back as a D-Bus error reply.
    EXPECT_EQ(set.type(), QDBusMessage::ErrorMessage);
}

TEST_F(ScriptingServiceTest, TheObjectManagerListsOpenDocumentsAndDropsClosedOnesWithoutReusingNumbers)
{
    auto first = open(write(QStringLiteral("one.txt"), "- a\n"));
    auto second = open(write(QStringLiteral("two.txt"), "- b\n"));
    const QString firstPath = registerWithEditor(*first);
    const QString secondPath = registerWithEditor(*second);
    EXPECT_EQ(registerWithEditor(*first), firstPath); // a second window: the same object
    // Document objects live under rootPath/document/ followed by a number.
    EXPECT_TRUE(firstPath.startsWith(ScriptingService::rootPath + QStringLiteral("/document/")));

    DBusManagedObjects objects = managedObjects();
    // Exactly the two documents are listed. Registering the first document a second time added no
    // third object.
    ASSERT_EQ(objects.keys(), (QList<QDBusObjectPath>{QDBusObjectPath(firstPath), QDBusObjectPath(secondPath)}));
    // The lookup goes path, then interface, then property.
    EXPECT_EQ(objects.value(QDBusObjectPath(secondPath)).value(DocumentScriptingObject::interfaceName).value(QStringLiteral("DisplayName")),
              QStringLiteral("two.txt"));

    SignalRecorder removed;
    // An empty service name matches the signal from any sender, as long as it is emitted on the
    // root path.
    ASSERT_TRUE(client().connect(QString(), ScriptingService::rootPath, QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                 QStringLiteral("InterfacesRemoved"), &removed, SLOT(record(QDBusMessage))));

    first->close();
    objects = managedObjects(); // the signal comes before this reply
    EXPECT_EQ(objects.keys(), QList<QDBusObjectPath>{QDBusObjectPath(secondPath)});
    // Closing sends exactly one InterfacesRemoved. Its arguments are the closed object's path and
    // a list holding the document interface.
    ASSERT_EQ(removed.messages.size(), 1);
    EXPECT_EQ(removed.messages.first().arguments().value(0).value<QDBusObjectPath>().path(), firstPath);
    EXPECT_EQ(removed.messages.first().arguments().value(1).toStringList(), QStringList{DocumentScriptingObject::interfaceName});
    // The removed object no longer answers property reads.
    EXPECT_EQ(getProperty(firstPath, QStringLiteral("DisplayName")).type(), QDBusMessage::ErrorMessage);

    // A destroyed document goes too; numbers are not given out again.
    second.reset();
    // Destroying the document without closing it also takes its object off the list.
    EXPECT_TRUE(managedObjects().isEmpty());
    auto third = open(write(QStringLiteral("three.txt"), "- c\n"));
    const QString thirdPath = registerWithEditor(*third);
    EXPECT_NE(thirdPath, firstPath);
    EXPECT_NE(thirdPath, secondPath);
    // The number is the last path segment. The new one is above the highest given before: if the
    // first two got 1 and 2, the third gets a number greater than 2.
    EXPECT_GT(thirdPath.section(QLatin1Char('/'), -1).toInt(), secondPath.section(QLatin1Char('/'), -1).toInt());
}

#include "scriptingservice_test.moc"
