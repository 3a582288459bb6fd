#include "style/vetcheditor.h"

#include "style/stylesheet.h"
#include "vetch/vetchscriptcontext.h"

std::shared_ptr<StyleSheet> VetchEditor::defaultStyleSheet()
{
    // Never destroyed: the sheet's script values must not be released after the context at exit.
    static const auto* sheet =
        new std::shared_ptr<StyleSheet>(StyleSheet::create(std::nullopt, *VetchOutline::sharedContext()));
    return *sheet;
}
