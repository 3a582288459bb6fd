#include "outlineeditor/outlineeditorwarmup.h"

#include "outlineeditor/outlineeditor.h"
#include "outlineeditor/outlineeditortextstorage.h"
#include "outlineeditor/outlineeditortextsystem.h"
#include "vetch/enginememory.h"
#include "vetch/outline/outline.h"
#include "vetch/vetchscriptcontext.h"

#include <QDate>
#include <QStringList>
#include <array>

namespace {

// What each step does to the editor, in order; the first opens it, the last releases it. The
// commands run three times over: after one round over a few thousand lines the engine has most
// of their code in its middle tier only, and the first real command over a large outline runs
// that while the engine compiles the fastest form beside it.
enum class Step { Open, SelectAllDone, SelectAllDoneOff, SelectAllBold, SelectAllBoldOff, Filter, FilterMore, FilterLess, FilterClear, Release };
constexpr int Rounds = 3;
constexpr std::array roundSteps{Step::SelectAllDone, Step::SelectAllDoneOff, Step::SelectAllBold, Step::SelectAllBoldOff,
                                Step::Filter,        Step::FilterMore,       Step::FilterLess,    Step::FilterClear};
constexpr std::size_t StepCount = 2 + Rounds * roundSteps.size();

Step stepAt(std::size_t index)
{
    if (index == 0)
        return Step::Open;
    if (index + 1 == StepCount)
        return Step::Release;
    return roundSteps[(index - 1) % roundSteps.size()];
}

// The made-up outline's text: projects holding tasks and notes, some tagged (done, due on one
// of hundreds of days, today, a priority), some bold.
QString outlineText(int lines)
{
    static const std::array words{"review", "report", "call", "plan", "garden", "invoice", "meeting", "notes", "travel", "books"};
    // Dates hundreds of days apart, as in a real outline (a tag of many values).
    const QDate first(2026, 1, 1);
    QStringList out;
    out.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        QString text = QStringLiteral("%1 %2 %3").arg(QLatin1String(words[i % words.size()]),
                                                     QLatin1String(words[(i * 7 + 3) % words.size()]))
                           .arg(i);
        if (i % 17 == 0)
            text = QStringLiteral("**") + text + QStringLiteral("**");
        if (i % 25 == 0) {
            out.append(text + QLatin1Char(':'));
            continue;
        }
        QString line = QString((i % 3) + 1, QLatin1Char('\t'));
        line += i % 5 == 4 ? text + QLatin1Char('.') : QStringLiteral("- ") + text;
        if (i % 4 == 0)
            line += QStringLiteral(" @done(%1)").arg(first.addDays(i % 293).toString(Qt::ISODate));
        if (i % 3 == 0)
            line += QStringLiteral(" @due(%1)").arg(first.addDays(i % 397).toString(Qt::ISODate));
        if (i % 11 == 0)
            line += QStringLiteral(" @today");
        if (i % 13 == 0)
            line += QStringLiteral(" @priority(%1)").arg(i % 3 + 1);
        out.append(line);
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

OutlineEditorWarmUp::OutlineEditorWarmUp(VetchScriptContext& context, std::shared_ptr<StyleSheet> styleSheet, int lines)
    : m_context(context), m_styleSheet(std::move(styleSheet)), m_lines(lines)
{
}

OutlineEditorWarmUp::~OutlineEditorWarmUp()
{
    release();
}

void OutlineEditorWarmUp::open()
{
    m_outline = std::make_unique<Outline>(Vetch::makeOutline(m_context, QStringLiteral("org.quillet.text")));
    if (const std::optional<QString> error = m_outline->replaceContentsWithUtf8(outlineText(m_lines).toUtf8())) {
        m_context.reportError({QStringLiteral("the editor's warm-up outline could not be read: ") + *error});
        release();
        return;
    }
    const OutlineEditorCreation made = OutlineEditor::create(*m_outline, m_styleSheet, m_context);
    if (!made.ok()) {
        m_context.reportError(*made.error);
        release();
        return;
    }
    m_editor = made.editor;
    m_editor->setStyleSheet(m_styleSheet);
    // Styled and laid out by the text system a window shows an editor with: the top of it laid
    // out fills its lines from the script's records.
    m_textSystem = std::make_unique<OutlineEditorTextSystem>(m_editor, QSizeF(800, 600));
    m_textSystem->applyComputedStyle();
    screen();
}

void OutlineEditorWarmUp::screen()
{
    if (m_textSystem)
        m_textSystem->layoutManager()->glyphRangeForBoundingRect(QRectF(0, 0, 800, 600));
}

void OutlineEditorWarmUp::release()
{
    // The text system before the editor it shows.
    m_textSystem.reset();
    m_editor.reset();
    m_outline.reset();
    m_next = StepCount;
}

bool OutlineEditorWarmUp::step()
{
    if (m_next >= StepCount)
        return false;
    const Step step = stepAt(m_next++);
    if (step == Step::Open) {
        open();
        return m_next < StepCount;
    }
    if (step == Step::Release) {
        release();
        // Its garbage collected, and the memory that frees given back, now: not left for a
        // later collection (and held meanwhile).
        m_context.collectGarbage();
        enginememory::releaseFreeMemory();
        return false;
    }
    const auto selectAllThen = [this](const QString& command) {
        m_editor->setSelectedRange(TextRange(0, m_editor->textStorage()->length()));
        m_editor->performCommand(command);
    };
    switch (step) {
    case Step::SelectAllDone:
    case Step::SelectAllDoneOff:
        selectAllThen(QStringLiteral("outline-editor:toggle-done"));
        break;
    case Step::SelectAllBold:
    case Step::SelectAllBoldOff:
        selectAllThen(QStringLiteral("outline-editor:toggle-bold"));
        break;
    case Step::Filter:
    case Step::FilterLess:
        m_editor->setItemPathFilter(QStringLiteral("re"));
        break;
    case Step::FilterMore:
        m_editor->setItemPathFilter(QStringLiteral("rep"));
        break;
    case Step::FilterClear:
        m_editor->setItemPathFilter(QString());
        break;
    case Step::Open:
    case Step::Release:
        break;
    }
    screen();
    return true;
}

void OutlineEditorWarmUp::run()
{
    while (step()) {
    }
}
