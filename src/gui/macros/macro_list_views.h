// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The two list views of the macro dialogs: the library tree (CEditShowList) and the actions of
// one macro (CImageShowList), both rows of the toolkit's row list (ui/row_list.h).

#include "data/macro_types.h"
#include "macros/macro_library.h"
#include "ui/row_list.h"

#include <cstdint>

namespace vexmo {

inline constexpr std::uint32_t kMacroTreeId = 2015;
inline constexpr std::uint32_t kActionListId = 2020;

// The library as an indented tree: folders with their open or closed icon, macros by name.
class CEditShowList : public CRowListBase {
public:
    // The id is always 2015. The library and the selection it writes are fixed for its life.
    CEditShowList(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title = {},
                  bool visible = true, bool shown = true, bool disabled = false);
    CEditShowList(CDlgBase* parent, const UiRect& rect, MacroLibrary& library, MacroLocation& selection);

    bool LoadFolderImages(const QString& openPath, const QString& closedPath);

    int RowCount() const override;
    void Draw(QPainter& dc, const UiRect& update) override;
    bool OnLButtonDown(std::uint32_t flags, const QPoint& point) override;
    bool OnLButtonDblClk(std::uint32_t flags, const QPoint& point) override;
    bool OnRButtonUp(std::uint32_t flags, const QPoint& point) override;
    void ReleaseImages() override;

    // Scrolls so that the selected row is visible (a selection above the view does not scroll
    // it up) and the view is not left with empty rows while rows above it are hidden.
    void AdjustFirstRow();

    // Where the text of a row of this level starts, from the row's left edge.
    int TextIndent(int level, bool folder) const;

    int SecondRow = -1; // kept as it always was; nothing uses it

private:
    // Selects the row under y (or nothing below the last row); returns the location selected.
    MacroLocation SelectAt(int y);

    MacroLibrary& library_;
    MacroLocation& selection_;
    QImage open_;
    QImage closed_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
};

// The actions of one macro, one a row, with a press, release or delay icon.
class CImageShowList : public CRowListBase {
public:
    // The id is always 2020.
    CImageShowList(CDlgBase* parent, std::uint32_t id, const UiRect& rect, const QString& title = {},
                   bool visible = true, bool shown = true, bool disabled = false);

    bool LoadIcons(const QString& releasePath, const QString& pressPath, const QString& delayPath);

    int RowCount() const override;
    void Draw(QPainter& dc, const UiRect& update) override;
    bool OnLButtonDown(std::uint32_t flags, const QPoint& point) override;
    bool OnLButtonDblClk(std::uint32_t flags, const QPoint& point) override;
    void ReleaseImages() override;

    // Set by the owner; none shows no rows.
    MacroKey* ShownMacro = nullptr;

private:
    QImage release_;
    QImage press_;
    QImage delay_;
    int iconWidth_ = 0;
    int iconHeight_ = 0;
};

} // namespace vexmo
