// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Fonts of the skinned windows. The faces keep the names the windows ask for ("Tahoma", "宋体");
// fonts that stand in for them on Linux are registered as Qt substitutes once per process.
//
// Font heights follow one rule throughout the windows: a positive height is the height of the
// whole line, ascent plus descent, and the font takes the largest pixel size whose line fits in
// it; a negative height is the em height itself, which is what Qt calls the pixel size. A text
// box sized for a 16-pixel line therefore gets a font of about 14 pixels, not one of 16 whose
// line is some 18 pixels high.

#include <QFont>
#include <QString>

namespace vexmo {

// Registers the substitutes for "Tahoma" and "宋体"; later calls do nothing.
void RegisterFontSubstitutes();

// The face and the (line) height that controls and pop-ups take when they are created ("宋体",
// 12 until set). The main window sets them from the language's font choice before it creates
// any control.
void SetUiFont(const QString& face, int height);
QString UiFontFace();
int UiFontHeight();

// A proportional sans-serif font of the given face, height (see above; 0 takes the UI font's
// height) and weight.
QFont MakeSkinFont(const QString& face, int height, int weight = QFont::Normal);

// The largest pixel size, at least 1, whose line (ascent plus descent) is at most `lineHeight`
// pixels high in this face and weight. Each answer is remembered for the run, so fonts made
// while painting cost no font measuring after the first time. Safe to call from any thread.
int PixelSizeForLineHeight(const QString& face, int lineHeight, int weight = QFont::Normal);

// The captions' fitting rule: `font` itself when `text` fits in `width` pixels; otherwise the
// largest smaller pixel size of the same face in which it fits, going down to three quarters of
// the design size (rounded up) and no further: what does not fit then is for the caller to
// elide. A narrower face would change the look more than a smaller size of the same one.
QFont FontToFit(const QFont& font, const QString& text, int width);

} // namespace vexmo
