// A drop-down list the user can only pick from. Typed characters go first to
// OnKeyPress, which may discard them, and then to the list's type-to-select.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/type_ahead.h"
#include "platform/vcl/win_control.h"

namespace vcl {

class TComboBox;
struct TStyleHooks;

// The entries of a combo box, in the order they were added.
class TComboBoxItems {
  public:
    explicit TComboBoxItems(TComboBox& box) : box_(box) {}

    void Add(std::u16string_view entry);
    void Clear();
    int Count() const { return static_cast<int>(entries_.size()); }
    const std::u16string& operator[](int index) const {
        return entries_.at(static_cast<size_t>(index));
    }
    const std::vector<std::u16string>& Entries() const { return entries_; }

  private:
    TComboBox& box_;
    std::vector<std::u16string> entries_;
};

class TComboBox : public TWinControl {
  public:
    explicit TComboBox(TWinControl* parent);

    TComboBoxItems Items{*this};

    // The selected entry, or -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The text of the selected entry; empty with none.
    std::u16string Text() const;

    // Height is that of the closed box; the open list shows up to eight entries.
    void SetBounds(const TBounds& bounds) override;

    TKeyPressEvent OnKeyPress;

    void WndProc(TMessage& message) override;

  protected:
    void ApplyFont() override;

  private:
    void TypeToSelect(char16_t key);
    void FitClosedHeight();
    bool PaintStyled(const TStyleHooks& style, TMessage& message);
    void RepaintStyledAfter(UINT messageId);

    // What the selection field was last sized for.
    struct FieldFit {
        int height = 0;
        HFONT font = nullptr;
    };

    TypeAheadSearch typeAhead_;
    FieldFit fieldFit_;
    // The size the window was last given, the open list included.
    SIZE sizedTo_{};
    // The closed box's frame: its height less its selection field's.
    int frame_ = 6;
};

}  // namespace vcl
