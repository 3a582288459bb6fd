/*
 * Builds every palette's content: a new widget whose column has margin 8 and spacing 6, and a
 * field whose events go to the palette's key filter first.
 */
#include "palettes/palettefield.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr int margin = 8;
constexpr int spacing = 6;
constexpr double fieldFontScale = 1.4;
} // namespace

QVBoxLayout* makePaletteContent(const QString& objectName)
{
    auto* view = new QWidget;
    view->setObjectName(objectName);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(spacing);
    return column;
}

void addPaletteField(QVBoxLayout* column, QLineEdit* field, QObject* keyFilter)
{
    QFont fieldFont = field->font();
    // The field font is scaled by 1.4, so a 10-point font becomes 14 points.
    fieldFont.setPointSizeF(fieldFont.pointSizeF() * fieldFontScale);
    field->setFont(fieldFont);
    field->installEventFilter(keyFilter);
    column->addWidget(field);
}
