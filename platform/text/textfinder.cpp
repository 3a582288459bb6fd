/*
 * Implements find for a text view. One search string, kept in a function-local static, is shared
 * by every finder. The find bar is created as a child of the view the first time it is shown; it
 * writes that string as the user types, and findMatch reads it. performAction dispatches menu
 * actions. Matching searches the view's whole string case-insensitively, wraps around once, then
 * selects the match and scrolls to it.
 */
#include "platform/text/textfinder.h"

#include "platform/text/textview.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

QString& sharedSearchString()
{
    // There is one string for the whole application, created on first use.
    static QString text;
    return text;
}

// Return finds the next match, Shift-Return the previous one, Escape closes the bar.
class FindField : public QLineEdit {
public:
    FindField(TextFinder* finder, QWidget* parent) : QLineEdit(parent), m_finder(finder) {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return stores the field's text first, because text set with setText does not emit
        // textEdited.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            TextFinder::setSearchString(text());
            m_finder->findMatch(event->modifiers() & Qt::ShiftModifier);
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            // The field's parent is the bar and the bar's parent is the view, so focus goes back
            // to the view.
            parentWidget()->hide();
            if (QWidget* view = parentWidget()->parentWidget())
                view->setFocus(Qt::OtherFocusReason);
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

private:
    TextFinder* m_finder;
};

} // namespace

TextFinder::TextFinder(TextView* view)
    : QObject(view), m_view(view)
{
}

TextFinder::~TextFinder() = default;

QString TextFinder::searchString()
{
    return sharedSearchString();
}

void TextFinder::setSearchString(const QString& text)
{
    sharedSearchString() = text;
}

void TextFinder::performAction(int action)
{
    switch (action) {
    case NextMatch:
    case PreviousMatch:
        if (searchString().isEmpty())
            showFindBar();
        else
            findMatch(action == PreviousMatch);
        break;
    case SetSearchString: {
        const TextRange selected = m_view->selectedRange();
        // An empty selection leaves the search string as it was; the field is refreshed either way
        // when the bar exists.
        if (!selected.isEmpty())
            setSearchString(m_view->string().mid(selected.location, selected.length));
        if (m_field)
            m_field->setText(searchString());
        break;
    }
    default:
        showFindBar();
        break;
    }
}

void TextFinder::showFindBar()
{
    // The bar is built once and hidden between uses; later calls only refresh, resize and
    // reposition it.
    if (!m_bar) {
        m_bar = new QWidget(m_view);
        m_bar->setAutoFillBackground(true);
        auto* layout = new QHBoxLayout(m_bar);
        layout->setContentsMargins(6, 4, 6, 4);
        m_field = new FindField(this, m_bar);
        m_field->setPlaceholderText(tr("Find"));
        m_field->setClearButtonEnabled(true);
        connect(m_field, &QLineEdit::textEdited, this, [](const QString& text) { setSearchString(text); });
        layout->addWidget(m_field, 1);
        const auto button = [&](const QString& title, bool backwards) {
            auto* b = new QToolButton(m_bar);
            b->setText(title);
            connect(b, &QToolButton::clicked, this, [this, backwards] { findMatch(backwards); });
            layout->addWidget(b);
        };
        button(tr("Previous"), true);
        button(tr("Next"), false);
        auto* done = new QToolButton(m_bar);
        done->setText(tr("Done"));
        connect(done, &QToolButton::clicked, m_bar, &QWidget::hide);
        layout->addWidget(done);
    }
    m_field->setText(searchString());
    m_bar->adjustSize();
    // The bar goes at the view's top right, 8 pixels in from the right edge and 4 down.
    m_bar->setGeometry(QRect(QPoint(m_view->width() - m_bar->width() - 8, 4), m_bar->sizeHint()));
    m_bar->show();
    m_bar->raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool TextFinder::findMatch(bool backwards)
{
    const QString needle = searchString();
    const QString text = m_view->string();
    if (needle.isEmpty() || text.isEmpty()) {
        QApplication::beep();
        return false;
    }
    const TextRange selected = m_view->selectedRange();
    qsizetype found = -1;
    if (backwards) {
        // The backward search starts one before the selection's start, so the selected match is
        // not found again. At location 0 it wraps straight to the last occurrence, searching from
        // -1, the end.
        const qsizetype from = selected.location - 1;
        found = from >= 0 ? text.lastIndexOf(needle, from, Qt::CaseInsensitive) : -1;
        if (found < 0)
            found = text.lastIndexOf(needle, -1, Qt::CaseInsensitive);
    } else {
        // The forward search starts at the selection's end, so repeating the search moves past the
        // current match; for example, a selection of [4,7) searches from 7.
        found = text.indexOf(needle, selected.location + selected.length, Qt::CaseInsensitive);
        if (found < 0)
            found = text.indexOf(needle, 0, Qt::CaseInsensitive);
    }
    if (found < 0) {
        QApplication::beep();
        return false;
    }
    const TextRange match(found, needle.size());
    m_view->setSelectedRange(match);
    m_view->scrollRangeToVisible(match);
    return true;
}
