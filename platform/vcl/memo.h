// A multi-line edit area: wraps long lines, scrolls vertically, takes Enter
// as a new line and never Tab, and holds text of any length.
#pragma once

#include <string_view>

#include "platform/vcl/win_control.h"

namespace vcl {

class TMemo;

// The lines of a memo, seen as a list that grows at its end.
class TMemoLines {
  public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}

    // Appends `line` and a line break at the end of the text; when the text
    // does not end with a line break, one goes first, so that the line always
    // starts on a line of its own. Only the new text is handed to the control.
    void Add(std::u16string_view line);
    void Clear();
    // The number of lines as the control shows them, wrapped lines included.
    int Count() const;

  private:
    bool EndsOnFreshLine() const;

    TMemo& memo_;
};

// The frame drawn outside the border: none, or tiles of one pixel each, the
// inner one a raised edge and the outer one a space of the button-face colour.
enum class TBevelKind { bkNone, bkTile };

class TMemo : public TWinControl {
  public:
    explicit TMemo(TWinControl* parent);

    TMemoLines Lines{*this};

    void SetBevelKind(TBevelKind kind);

    void WndProc(TMessage& message) override;

  private:
    void PaintBevel();

    TBevelKind bevelKind_ = TBevelKind::bkNone;
};

}  // namespace vcl
