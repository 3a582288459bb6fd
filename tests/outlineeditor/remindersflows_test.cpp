// The reminders exchange as the script editor starts it through its proxy: import, export and
// export copy over a reminders store in a temporary folder, with the flows' alert and messages
// answered by the test.
#include "editortest.h"

#include "outlineeditor/outlineeditorremindersflows.h"
#include "palettes/palettewindow.h"
#include "reminders/remindersstore.h"
#include "services/defaultskeys.h"
#include "services/userdefaults.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

class AnsweringDialogs final : public RemindersFlowDialogs {
public:
    LossyAnswer askAboutLossyReminders(QWidget*) override
    {
        ++asked;
        // The alert comes once the palette has gone, not over it.
        EXPECT_EQ(ChoicePaletteWindow::shownWindow(), nullptr);
        return answer;
    }
    void presentError(QWidget*, const QString& message) override { errors.append(message); }

    LossyAnswer answer = LossyAnswer::Keep;
    int asked = 0;
    QStringList errors;
};

class RemindersFlowsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ensureSharedContext(); // palettes filter in the application's context
        ASSERT_TRUE(storeDir.isValid());
        userDefaults().setObject(storeDir.path(), RemindersStore::FolderKey);
        setRemindersFlowDialogs(&dialogs);
    }

    void TearDown() override
    {
        if (ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow())
            delete palette;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setRemindersFlowDialogs(nullptr);
        for (const QString& key : {RemindersStore::FolderKey, RemindersStore::DefaultListKey,
                                   DefaultsKeys::RemindersAlwaysUseDefaultList,
                                   DefaultsKeys::RemindersAllowsImportOfCompletedItems})
            userDefaults().removeObject(key);
        proxy = ScriptValue();
        counted = Disposable();
        EditorTest::TearDown();
    }

    void openWithProxy(const QString& text)
    {
        open(text);
        proxy = script(QStringLiteral("(editor) => editor.proxy"));
        kinds.clear();
        counted.dispose();
        counted = outline->observeChangeCount([this](ChangeKind kind) { kinds.append(kind.scriptName()); });
    }

    ReminderList makeList(const QString& title)
    {
        const RemindersResult<ReminderList> made = RemindersStore::createList(title);
        EXPECT_TRUE(made.ok()) << made.error().toString().toStdString();
        return made.value();
    }

    // A reminder's file in the list, with the given lines inside its VTODO.
    static void writeTodo(const ReminderList& list, const QString& uid, const QStringList& lines)
    {
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:%1\r\n").arg(uid);
        for (const QString& line : lines)
            text += line + QStringLiteral("\r\n");
        text += QStringLiteral("END:VTODO\r\nEND:VCALENDAR\r\n");
        QFile file(list.path + QLatin1Char('/') + uid + QStringLiteral(".ics"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The titles of every reminder of the store, completed ones included, in fetch order.
    static QStringList storedTitles()
    {
        bool answered = false;
        QStringList titles;
        RemindersStore::fetchReminders(true, false, true, [&](std::optional<QList<Reminder>> reminders, std::optional<RemindersError>) {
            answered = true;
            for (const Reminder& r : reminders.value_or(QList<Reminder>()))
                titles.append(r.title);
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
        return titles;
    }

    // Runs the proxy's member as the script editor does; `user` acts on the palette when one
    // opens (none must open without it). Answers what the callback received, as JSON.
    QString run(const QString& member, const std::function<void(QLineEdit*)>& user = {})
    {
        eval(QStringLiteral("(proxy) => { globalThis.answers = []; proxy.%1((...a) => answers.push(a)); }").arg(member))
            .call({proxy});
        const auto answers = [this] { return eval(QStringLiteral("JSON.stringify(answers)")).toString(); };
        EXPECT_TRUE(QTest::qWaitFor([&] { return answers() != QStringLiteral("[]") || ChoicePaletteWindow::shownWindow(); }, 5000));
        if (ChoicePaletteWindow* palette = ChoicePaletteWindow::shownWindow()) {
            if (user)
                user(palette->filterField());
            else
                ADD_FAILURE() << "a palette opened";
            EXPECT_TRUE(QTest::qWaitFor([&] { return answers() != QStringLiteral("[]"); }, 5000));
        }
        return answers();
    }

    QString text() const { return outline->serialize().value_or(QStringLiteral("(none)")); }
    ItemType item(const QString& path) const { return outline->evaluateItemPath(path).value(0); }
    void undo() const { outline->jsOutline().invoke(QStringLiteral("undo")); }

    static void chooseAll(QLineEdit* field)
    {
        QTest::keyClick(field, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void chooseFirst(QLineEdit* field) { QTest::keyClick(field, Qt::Key_Return); }

    QTemporaryDir storeDir;
    AnsweringDialogs dialogs;
    ScriptValue proxy;
    QStringList kinds; // the outline's change kinds since the outline opened
    Disposable counted;
};

TEST_F(RemindersFlowsTest, ImportInsertsTheChosenRemindersAsTasksInOneUndoStepAndTrashesThem)
{
    const struct {
        const char* text;
        const char* hoist;  // item path of the hoisted item, or ""
        const char* select; // item path of the selected item, or ""
        const char* imported;
    } cases[] = {
        // Before the first displayed selected item, as its sibling.
        {"Inbox:\n\t- one\n\t- two\n", "", "//two", "Inbox:\n\t- one\n\t- Tax @priority(1)\n\t\t- forms\n\t- Plants\n\t- two\n"},
        // Nothing displayed: at the top of the hoisted item.
        {"", "", "", "- Tax @priority(1)\n\t- forms\n- Plants\n"},
        {"Inbox:\n- one\n", "//Inbox", "", "Inbox:\n\t- Tax @priority(1)\n\t\t- forms\n\t- Plants\n- one\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QDir(storeDir.path()).removeRecursively();
        const ReminderList home = makeList(QStringLiteral("Home"));
        writeTodo(home, QStringLiteral("plants"), {QStringLiteral("SUMMARY:Plants")});
        writeTodo(home, QStringLiteral("tax"), {QStringLiteral("SUMMARY:Tax"), QStringLiteral("PRIORITY:1"),
                                                QStringLiteral("DESCRIPTION:- forms")});
        openWithProxy(QString::fromUtf8(c.text));
        if (*c.hoist)
            editor->setHoistedItem(item(QString::fromUtf8(c.hoist)));
        if (*c.select)
            editor->moveSelectionToItems(item(QString::fromUtf8(c.select)));
        ASSERT_EQ(editor->displayedSelectedItems().isEmpty(), !*c.select);

        EXPECT_EQ(run(QStringLiteral("importRemindersWithCallback"), chooseAll), QStringLiteral("[[true]]"));
        EXPECT_EQ(text(), QString::fromUtf8(c.imported));
        EXPECT_EQ(kinds, QStringList{QStringLiteral("done")}); // one undo step: the document is edited
        const QList<ItemType> selected = editor->displayedSelectedItems();
        EXPECT_EQ(selected, (QList<ItemType>{item(QStringLiteral("//Tax")), item(QStringLiteral("//forms")),
                                             item(QStringLiteral("//Plants"))}));
        EXPECT_EQ(storedTitles(), QStringList());
        EXPECT_EQ(dialogs.asked, 0); // nothing lossy: removed without asking

        // Undone (or closed without saving): the reminders wait in the trash and come back.
        undo();
        EXPECT_EQ(text(), QString::fromUtf8(c.text));
        QStringList trashed = QDir(RemindersStore::trashPath() + QStringLiteral("/") + home.identifier).entryList(QDir::Files);
        EXPECT_EQ(trashed, (QStringList{QStringLiteral("plants.ics"), QStringLiteral("tax.ics")}));
        Reminder plants;
        plants.list = home;
        plants.fileName = QStringLiteral("plants.ics");
        Reminder tax = plants;
        tax.fileName = QStringLiteral("tax.ics");
        EXPECT_EQ(RemindersStore::restoreRemovedReminders({plants, tax}), std::nullopt);
        EXPECT_EQ(storedTitles(), (QStringList{QStringLiteral("Tax"), QStringLiteral("Plants")}));
    }
    EXPECT_EQ(dialogs.errors, QStringList());
}

TEST_F(RemindersFlowsTest, ALossyImportAsksWhetherToKeepTheRemindersAnItemCannotHold)
{
    using Answer = RemindersFlowDialogs::LossyAnswer;
    const struct {
        Answer answer;
        QStringList left; // in the store after the import
    } cases[] = {
        {Answer::Keep, {QStringLiteral("Weekly")}},
        {Answer::Remove, {}},
    };
    for (const auto& c : cases) {
        QDir(storeDir.path()).removeRecursively();
        const ReminderList home = makeList(QStringLiteral("Home"));
        writeTodo(home, QStringLiteral("once"), {QStringLiteral("SUMMARY:Once")});
        writeTodo(home, QStringLiteral("weekly"), {QStringLiteral("SUMMARY:Weekly"), QStringLiteral("RRULE:FREQ=WEEKLY")});
        openWithProxy(QStringLiteral("- a\n"));
        dialogs.asked = 0;
        dialogs.answer = c.answer;
        EXPECT_EQ(run(QStringLiteral("importRemindersWithCallback"), chooseAll), QStringLiteral("[[true]]"));
        EXPECT_EQ(dialogs.asked, 1);
        EXPECT_EQ(text(), QStringLiteral("- Once\n- Weekly\n- a\n"));
        EXPECT_EQ(storedTitles(), c.left);
    }

    // A removal that fails is shown; the items stay and the import counts as done.
    QDir(storeDir.path()).removeRecursively();
    const ReminderList home = makeList(QStringLiteral("Home"));
    writeTodo(home, QStringLiteral("once"), {QStringLiteral("SUMMARY:Once")});
    openWithProxy(QStringLiteral("- a\n"));
    EXPECT_EQ(run(QStringLiteral("importRemindersWithCallback"),
                  [&](QLineEdit* field) {
                      QFile::remove(home.path + QStringLiteral("/once.ics")); // another program took it meanwhile
                      chooseFirst(field);
                  }),
              QStringLiteral("[[true]]"));
    EXPECT_EQ(text(), QStringLiteral("- Once\n- a\n"));
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(RemindersFlowsTest, ExportMovesTheSelectedBranchesIntoOneReminderEachAndExportCopyKeepsThem)
{
    const QString original = QStringLiteral("Work:\n\t- a\n\t\tdetail\n\t- b\nHome:\n\t- c\n");
    const ReminderList inbox = makeList(QStringLiteral("Inbox"));
    makeList(QStringLiteral("Later"));

    // The project and one of its tasks selected: one reminder, for the project, with its branch
    // as notes. Export copy through the list palette: the outline stays as it was.
    openWithProxy(original);
    editor->moveSelectionToItems(item(QStringLiteral("//Work")), 0, item(QStringLiteral("//a")), 1);
    EXPECT_EQ(run(QStringLiteral("exportCopyToRemindersWithCallback"), chooseFirst), QStringLiteral("[[true]]"));
    EXPECT_EQ(text(), original);
    EXPECT_EQ(kinds, QStringList());
    bool fetched = false;
    RemindersStore::fetchReminders(true, true, false, [&](std::optional<QList<Reminder>> reminders, std::optional<RemindersError>) {
        fetched = true;
        ASSERT_TRUE(reminders);
        ASSERT_EQ(reminders->size(), 1);
        EXPECT_EQ(reminders->first().title, QStringLiteral("Work"));
        EXPECT_EQ(reminders->first().list, inbox);
        EXPECT_EQ(reminders->first().notes, QStringLiteral("- a\n\tdetail\n- b"));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return fetched; }, 5000));

    // Export, straight to the default list: the branches leave the outline in one undo step.
    userDefaults().setBool(true, DefaultsKeys::RemindersAlwaysUseDefaultList);
    editor->moveSelectionToItems(item(QStringLiteral("//b")), 0, item(QStringLiteral("//c")), -1);
    EXPECT_EQ(run(QStringLiteral("exportToRemindersWithCallback")), QStringLiteral("[[true]]"));
    EXPECT_EQ(text(), QStringLiteral("Work:\n\t- a\n\t\tdetail\n"));
    EXPECT_EQ(kinds, QStringList{QStringLiteral("done")});
    QStringList stored = storedTitles();
    stored.sort();
    EXPECT_EQ(stored, (QStringList{QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("b")}));
    undo();
    EXPECT_EQ(text(), original);

    // Nothing displayed selected: nothing saved, nothing changed, and still done.
    openWithProxy(QString());
    EXPECT_EQ(run(QStringLiteral("exportToRemindersWithCallback")), QStringLiteral("[[true]]"));
    EXPECT_EQ(kinds, QStringList());
    EXPECT_EQ(storedTitles().size(), 3);
    EXPECT_EQ(dialogs.errors, QStringList());
}

TEST_F(RemindersFlowsTest, AnExportThatCannotSaveIsShownAndAnsweredFalseAndKeepsTheBranches)
{
    const ReminderList inbox = makeList(QStringLiteral("Inbox"));
    openWithProxy(QStringLiteral("- a\n- b\n"));
    editor->moveSelectionToItems(item(QStringLiteral("//a")));
    EXPECT_EQ(run(QStringLiteral("exportToRemindersWithCallback"),
                  [&](QLineEdit* field) {
                      QDir(inbox.path).removeRecursively(); // deleted by another program meanwhile
                      chooseFirst(field);
                  }),
              QStringLiteral("[[false]]"));
    EXPECT_EQ(text(), QStringLiteral("- a\n- b\n"));
    EXPECT_EQ(kinds, QStringList());
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("no longer exists"))) << dialogs.errors.first().toStdString();
}

TEST_F(RemindersFlowsTest, NothingChosenAnswersFalseAndAStoreWithoutTheNeededListSaysSo)
{
    const QString import = QStringLiteral("importRemindersWithCallback");
    const QString exportTo = QStringLiteral("exportToRemindersWithCallback");
    openWithProxy(QStringLiteral("- a\n"));

    // No list at all: an import has nothing to offer.
    EXPECT_EQ(run(import), QStringLiteral("[[false]]"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().startsWith(QStringLiteral("There is no reminder list."))) << dialogs.errors.first().toStdString();
    dialogs.errors.clear();

    // Cancelled palettes.
    const ReminderList inbox = makeList(QStringLiteral("Inbox"));
    writeTodo(inbox, QStringLiteral("x"), {QStringLiteral("SUMMARY:x")});
    const auto cancel = [](QLineEdit* field) { QTest::keyClick(field, Qt::Key_Escape); };
    EXPECT_EQ(run(import, cancel), QStringLiteral("[[false]]"));
    EXPECT_EQ(run(exportTo, cancel), QStringLiteral("[[false]]"));
    EXPECT_EQ(run(QStringLiteral("exportCopyToRemindersWithCallback"), cancel), QStringLiteral("[[false]]"));

    // The default list named by the setting is gone: the exports straight to it say so.
    userDefaults().setObject(QStringLiteral("gone"), RemindersStore::DefaultListKey);
    userDefaults().setBool(true, DefaultsKeys::RemindersAlwaysUseDefaultList);
    EXPECT_EQ(run(exportTo), QStringLiteral("[[false]]"));
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.first().contains(QStringLiteral("no longer exists"))) << dialogs.errors.first().toStdString();
    EXPECT_EQ(text(), QStringLiteral("- a\n"));
    EXPECT_EQ(kinds, QStringList());
    EXPECT_EQ(storedTitles(), QStringList{QStringLiteral("x")});
}

TEST_F(RemindersFlowsTest, AProxyWhoseEditorIsGoneAnswersFalseWithoutAChooser)
{
    makeList(QStringLiteral("Inbox"));
    openWithProxy(QStringLiteral("- a\n"));
    editor.reset();
    for (const char* member : {"importRemindersWithCallback", "exportToRemindersWithCallback", "exportCopyToRemindersWithCallback"})
        EXPECT_EQ(run(QString::fromUtf8(member)), QStringLiteral("[[false]]")) << member;
    EXPECT_EQ(dialogs.errors, QStringList());
}

} // namespace
