// The editor's class-level members: the process-wide default style sheet.
#pragma once

#include <memory>

class StyleSheet;

class VetchEditor {
public:
    // The default sheet (StyleSheet::defaultStyleSheetURL() at the time of the first call) in the
    // shared script context, built on first use and kept until the process ends; later changes
    // of the font size or of the sheet's file do not reach it. The sheet a document window starts
    // with. Main thread only; the shared script context must exist.
    static std::shared_ptr<StyleSheet> defaultStyleSheet();
};
