#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velto::ui {

// The colour a caption is drawn in. Grey is the toolkit's inactive-caption colour.
enum class TextColour { Normal, Grey, Red };

// What every control of the window has: a name, visibility, enabled state, a hint, a
// position and observers. Observers hear every change of state, whoever made it; front ends
// use them to keep their widgets up to date. Handlers (OnClick, OnChange) are a different
// thing: they carry the window's behaviour and are attached by the layer that owns it.
//
// A disabled or hidden control keeps its value. Visibility and enabled state are the
// control's own; a front end that nests widgets (a radio group inside a group box) shows the
// combined effect, as the toolkit does.
class Control {
  public:
    using Observer = std::function<void()>;

    explicit Control(std::string name, bool visible = true)
        : name_(std::move(name)), visible_(visible) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { Assign(visible_, visible); }
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { Assign(enabled_, enabled); }

    const std::string& Hint() const { return hint_; }
    void SetHint(std::string hint) { Assign(hint_, std::move(hint)); }

    // Horizontal position in window pixels; 0 leaves it to the front end's layout.
    std::int32_t Left() const { return left_; }
    void SetLeft(std::int32_t left) { Assign(left_, left); }

    // Observers are called after every change of the control's state.
    void Subscribe(Observer observer) { observers_.push_back(std::move(observer)); }

  protected:
    void Changed() const {
        for (const auto& observer : observers_)
            observer();
    }
    // Stores a new value and tells the observers when it differs. True when it changed.
    template <typename T, typename U>
    bool Assign(T& field, U&& value) {
        if (field == value)
            return false;
        field = std::forward<U>(value);
        Changed();
        return true;
    }

  private:
    std::string name_;
    bool visible_;
    bool enabled_ = true;
    std::string hint_;
    std::int32_t left_ = 0;
    std::vector<Observer> observers_;
};

// A control with a caption (or text) and a caption colour.
class Captioned : public Control {
  public:
    Captioned(std::string name, std::string caption, bool visible = true)
        : Control(std::move(name), visible), caption_(std::move(caption)) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption) { Assign(caption_, std::move(caption)); }

    TextColour Colour() const { return colour_; }
    void SetColour(TextColour colour) { Assign(colour_, colour); }

  private:
    std::string caption_;
    TextColour colour_ = TextColour::Normal;
};

// A static text; also the panels and group boxes that hold other controls.
class Label : public Captioned {
  public:
    using Captioned::Captioned;
};
using Panel = Label;

// A push button (or a pop-up menu item, which may also carry a check mark).
class Button : public Captioned {
  public:
    using Captioned::Captioned;

    std::function<void()> OnClick;
    // A user's press: runs the handler when the button is visible and enabled.
    void Click() {
        if (Visible() && Enabled() && OnClick)
            OnClick();
    }

    bool Checked() const { return checked_; }
    void SetChecked(bool checked) { Assign(checked_, checked); }
    // The picture shown beside the caption (a file name), empty for none.
    const std::string& Glyph() const { return glyph_; }
    void SetGlyph(std::string glyph) { Assign(glyph_, std::move(glyph)); }

  private:
    bool checked_ = false;
    std::string glyph_;
};

// A one-line text box. Setting a different text runs OnChange, from code as from the user.
class Edit : public Control {
  public:
    Edit(std::string name, std::string text, bool visible = true)
        : Control(std::move(name), visible), text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    void SetText(std::string text) {
        if (Assign(text_, std::move(text)) && OnChange)
            OnChange();
    }
    // Grey and not editable by the user.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { Assign(readOnly_, readOnly); }
    // Characters the user may type; 0 is no limit.
    std::size_t MaxLength() const { return maxLength_; }
    void SetMaxLength(std::size_t maxLength) { Assign(maxLength_, maxLength); }

    std::function<void()> OnChange;
    // The user entering the box (focus).
    std::function<void()> OnEnter;

  private:
    std::string text_;
    bool readOnly_ = false;
    std::size_t maxLength_ = 0;
};

// A check box. Setting a different state runs OnClick, from code exactly as from a click.
class CheckBox : public Captioned {
  public:
    CheckBox(std::string name, std::string caption, bool checked, bool visible = true)
        : Captioned(std::move(name), std::move(caption), visible), checked_(checked) {}

    bool Checked() const { return checked_; }
    void SetChecked(bool checked) {
        if (Assign(checked_, checked) && OnClick)
            OnClick();
    }
    // A user's click toggles the box.
    void Click() { SetChecked(!checked_); }

    std::function<void()> OnClick;

  private:
    bool checked_;
};

// A group of exclusive choices. Setting a different item runs OnClick, from code exactly as
// from a click. ItemIndex -1 is no selection. Items may be disabled one by one.
class RadioGroup : public Captioned {
  public:
    RadioGroup(std::string name, std::string caption, std::vector<std::string> items,
               std::int32_t itemIndex, bool visible = true)
        : Captioned(std::move(name), std::move(caption), visible),
          items_(std::move(items)),
          itemEnabled_(items_.size(), true),
          itemIndex_(itemIndex) {}

    const std::vector<std::string>& Items() const { return items_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    void AddItem(std::string item) {
        items_.push_back(std::move(item));
        itemEnabled_.push_back(true);
        Changed();
    }
    // Removes an item; a selection of that item (or beyond the new end) becomes -1 without
    // running the handler, as the toolkit does.
    void RemoveItem(std::int32_t index);

    std::int32_t ItemIndex() const { return itemIndex_; }
    void SetItemIndex(std::int32_t index) {
        if (Assign(itemIndex_, index) && OnClick)
            OnClick();
    }

    bool ItemEnabled(std::int32_t index) const;
    void SetItemEnabled(std::int32_t index, bool enabled);

    std::function<void()> OnClick;

  private:
    std::vector<std::string> items_;
    std::vector<bool> itemEnabled_;
    std::int32_t itemIndex_;
};

// A number box with arrows. Values are kept within [Min, Max]. Setting a different value
// runs OnChange, from code exactly as from the user.
class SpinEdit : public Control {
  public:
    SpinEdit(std::string name, std::int32_t min, std::int32_t max, std::int32_t value,
             bool visible = true)
        : Control(std::move(name), visible), min_(min), max_(max), value_(value) {}

    std::int32_t Min() const { return min_; }
    std::int32_t Max() const { return max_; }
    std::int32_t Value() const { return value_; }
    void SetValue(std::int32_t value);

    std::function<void()> OnChange;

  private:
    std::int32_t min_;
    std::int32_t max_;
    std::int32_t value_;
};

// A drop-down list. A selection made by code runs nothing; only the user's choice
// (`UserSelect`) runs OnChange. A sorted list keeps its items in alphabetical order.
class ComboBox : public Control {
  public:
    ComboBox(std::string name, std::vector<std::string> items, std::int32_t itemIndex, bool sorted,
             bool visible = true)
        : Control(std::move(name), visible),
          items_(std::move(items)),
          itemIndex_(itemIndex),
          sorted_(sorted) {}

    const std::vector<std::string>& Items() const { return items_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    bool Sorted() const { return sorted_; }
    void Clear();
    // Adds an item, in its sorted place for a sorted list; returns its index.
    std::int32_t AddItem(const std::string& item);
    // The index of the item equal to `text`, -1 when none.
    std::int32_t IndexOf(const std::string& text) const;

    std::int32_t ItemIndex() const { return itemIndex_; }
    // A selection by code: -1 or an index outside the list leaves no selection.
    void SetItemIndex(std::int32_t index);
    // The selected item's text, empty without a selection.
    std::string Text() const;
    // A user's choice: selects and runs OnChange.
    void UserSelect(std::int32_t index);

    std::function<void()> OnChange;

  private:
    std::vector<std::string> items_;
    std::int32_t itemIndex_;
    bool sorted_;
};

// A grid of text cells with one fixed title row; rows are selected whole.
class Grid : public Control {
  public:
    Grid(std::string name, std::vector<std::int32_t> columnWidths);

    std::int32_t ColCount() const { return static_cast<std::int32_t>(columnWidths_.size()); }
    const std::vector<std::int32_t>& ColumnWidths() const { return columnWidths_; }
    std::int32_t RowCount() const { return static_cast<std::int32_t>(rows_.size()); }
    // Rows beyond the new count go; new rows are empty.
    void SetRowCount(std::int32_t count);
    const std::string& Cell(std::int32_t col, std::int32_t row) const;
    void SetCell(std::int32_t col, std::int32_t row, std::string text);
    const std::vector<std::string>& RowCells(std::int32_t row) const { return rows_.at(row); }
    // Empties every cell below the title row, keeping the row count.
    void ClearRowsBelowTitle();

    // The selected row (0 is the title row, which cannot be selected while slot rows exist).
    std::int32_t Row() const { return row_; }
    // A selection by code runs nothing.
    void SetRow(std::int32_t row);
    std::int32_t Col() const { return col_; }
    void SetCol(std::int32_t col);
    // A user's click on a cell: selects it and runs OnClick.
    void UserClick(std::int32_t col, std::int32_t row);

    std::function<void()> OnClick;

  private:
    std::vector<std::int32_t> columnWidths_;
    std::vector<std::vector<std::string>> rows_;
    std::int32_t row_ = 0;
    std::int32_t col_ = 0;
};

}  // namespace velto::ui
