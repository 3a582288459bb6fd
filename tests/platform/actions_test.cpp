#include "platform/actions.h"
#include "expectreports.h"

#include "platform/viewcontroller.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace platform;

namespace {

// Responds to "copy:" and "paste:" and records who got what; `valid` answers validateMenuItem.
class Responder : public QObject {
    Q_OBJECT
public:
    explicit Responder(QString name)
        : m_name(std::move(name))
    {
    }
    QStringList* log = nullptr;
    bool valid = true;
    bool check = false;
    Q_INVOKABLE void copy(QObject* sender) { *log << m_name + ":copy:" + sender->objectName(); }
    Q_INVOKABLE bool validateMenuItem(QAction* item)
    {
        item->setCheckable(true);
        item->setChecked(check);
        return valid;
    }

private:
    QString m_name;
};

class OnlyPaste : public QObject {
    Q_OBJECT
public:
    QStringList* log = nullptr;
    Q_INVOKABLE void paste(QObject* sender) { *log << "delegate:paste:" + sender->objectName(); }
    Q_INVOKABLE void explode(QObject*) { throw std::runtime_error("boom"); }
    // Same name but no sender: not an action method.
    Q_INVOKABLE void undo() { *log << "wrong undo"; }
};

class CopyingEdit : public QLineEdit {
    Q_OBJECT
public:
    QStringList* log = nullptr;
    Q_INVOKABLE void copy(QObject* sender) { *log << "edit:copy:" + sender->objectName(); }
};

// A window holding a panel (with its view controller) holding a line edit that has the focus.
class ActionChain : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        panel = new QWidget(window.get());
        edit = new CopyingEdit;
        edit->log = &log;
        (new QVBoxLayout(panel))->addWidget(edit);
        (new QVBoxLayout(window.get()))->addWidget(panel);
        panelController.setView(panel);
        windowResponder.log = &log;
        setWindowController(window.get(), &windowResponder);
        delegate.log = &log;
        setApplicationDelegate(&delegate);
        sender.setObjectName("sender");

        window->show();
        QApplication::setActiveWindow(window.get());
        edit->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }
    void TearDown() override { setApplicationDelegate(nullptr); }

    QStringList log;
    std::unique_ptr<QWidget> window;
    QWidget* panel = nullptr;
    CopyingEdit* edit = nullptr;
    ViewController panelController;
    Responder windowResponder{"window"};
    OnlyPaste delegate;
    QObject sender;
};

TEST_F(ActionChain, RunsFromTheFocusThroughControllersToTheDelegate)
{
    EXPECT_EQ(responderChain(), (QList<QObject*>{edit, panel, &panelController, window.get(), &windowResponder,
                                    &delegate}));
    // A window without a controller goes straight on to the delegate.
    QWidget loose;
    EXPECT_EQ(responderChain(&loose), (QList<QObject*>{&loose, &delegate}));
}

TEST_F(ActionChain, SendsToTheFirstObjectThatResponds)
{
    EXPECT_TRUE(sendAction("copy:", &sender));
    EXPECT_TRUE(sendAction("paste:", &sender));
    EXPECT_EQ(log, (QStringList{"edit:copy:sender", "delegate:paste:sender"}));

    // Without the focused edit, the window controller is the first to answer "copy:".
    EXPECT_EQ(targetForAction("copy:", panel), &windowResponder);
    log.clear();
    EXPECT_TRUE(sendAction("copy:", &sender, panel));
    EXPECT_EQ(log, QStringList{"window:copy:sender"});

    // Methods that do not take the sender, and unknown selectors, have no target.
    log.clear();
    EXPECT_EQ(targetForAction("undo:"), nullptr);
    EXPECT_FALSE(sendAction("undo:", &sender));
    EXPECT_FALSE(sendAction("nothing:", &sender));
    EXPECT_FALSE(sendAction("", &sender));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(ActionChain, AThrowingActionStopsAtTheRouter)
{
    ExpectWarning failed(QRegularExpression(QStringLiteral("action \"explode:\" failed: boom")));
    EXPECT_TRUE(sendAction("explode:", &sender));
}

TEST_F(ActionChain, ControllersAreHeldWeakly)
{
    {
        Responder gone("gone");
        setWindowController(window.get(), &gone);
        setApplicationDelegate(&gone);
    }
    EXPECT_EQ(windowController(window.get()), nullptr);
    EXPECT_EQ(applicationDelegate(), nullptr);
    EXPECT_EQ(responderChain(), (QList<QObject*>{edit, panel, &panelController, window.get()}));
}

TEST_F(ActionChain, MenuValidationEnablesWhatTheChainCanDo)
{
    QMenu menu;
    QAction* paste = makeAction("Paste", "paste:", {}, &menu);
    QAction* nothing = makeAction("Nothing", "nothing:", {}, &menu);
    QAction* plain = new QAction("Plain", &menu);
    plain->setEnabled(false);
    QMenu* sub = menu.addMenu("Sub");
    QAction* copy = makeAction("Copy", "copy:", {}, sub);
    menu.addActions({paste, nothing, plain});
    sub->addAction(copy);
    installMenuValidation(&menu);

    // The edit answers "copy:" but has no validator; the window controller's validator is not asked.
    windowResponder.valid = false;
    emit menu.aboutToShow();
    emit sub->aboutToShow();
    EXPECT_TRUE(paste->isEnabled());
    EXPECT_FALSE(nothing->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(copy->isEnabled());

    // Move the focus away from the edit: now the window controller decides, and sets the check mark.
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setFocus();
    emit sub->aboutToShow();
    EXPECT_FALSE(copy->isEnabled());
    windowResponder.valid = true;
    windowResponder.check = true;
    emit sub->aboutToShow();
    EXPECT_TRUE(copy->isEnabled());
    EXPECT_TRUE(copy->isChecked());

    // Closed menus leave their routed actions enabled, so shortcuts reach the chain.
    emit menu.aboutToHide();
    EXPECT_TRUE(nothing->isEnabled());
    EXPECT_FALSE(plain->isEnabled());
}

// A menu bar opened from the keyboard (Alt and a mnemonic) takes the focus while its menus show:
// they are validated from where the focus was, not from the menu bar.
TEST_F(ActionChain, AMenuBarHoldingTheFocusValidatesFromWhereTheFocusWas)
{
    auto* bar = new QMenuBar(window.get());
    QMenu* menu = bar->addMenu("Edit");
    QAction* copy = makeAction("Copy", "copy:", {}, menu);
    menu->addAction(copy);
    installMenuValidation(menu);
    edit->setFocus();
    windowResponder.valid = false; // only the edit answers with the action enabled
    bar->show();
    bar->setFocus(Qt::MenuBarFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), bar);
    emit menu->aboutToShow();
    EXPECT_TRUE(copy->isEnabled());
}

TEST_F(ActionChain, TriggeringValidatesThenSendsWithTheActionAsSender)
{
    QAction* copy = makeAction("Copy", "copy:", QKeySequence::Copy);
    copy->setObjectName("copyItem");
    EXPECT_EQ(actionSelector(copy), "copy:");
    EXPECT_EQ(copy->shortcut(), QKeySequence(QKeySequence::Copy));
    panel->setFocusPolicy(Qt::StrongFocus);
    panel->setFocus();

    windowResponder.valid = false;
    copy->trigger();
    EXPECT_TRUE(log.isEmpty());
    windowResponder.valid = true;
    copy->trigger();
    EXPECT_EQ(log, QStringList{"window:copy:copyItem"});
    delete copy;
}

} // namespace

#include "actions_test.moc"
