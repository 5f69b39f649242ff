/*
 * Implements the out-of-line members of the list-like controls: a radio group whose items can be
 * removed or disabled one at a time, a clamped number box, a drop-down that can keep its items
 * sorted, and a grid with a fixed title row. Every state change goes through Assign or Changed, so
 * observers hear it whoever made it. SpinEdit runs its handler on any changed value, while
 * ComboBox and Grid run theirs only through UserSelect and UserClick.
 */
#include "window/Controls.h"

#include <algorithm>
#include <stdexcept>

namespace velto::ui {

void RadioGroup::RemoveItem(std::int32_t index) {
    // An index out of range is ignored without notifying anyone.
    if (index < 0 || index >= Count())
        return;
    items_.erase(items_.begin() + index);
    itemEnabled_.erase(itemEnabled_.begin() + index);
    // Only a selection that now lies at or past the new end is cleared; Changed tells observers,
    // but OnClick is not run.
    if (itemIndex_ >= Count())
        itemIndex_ = -1;
    Changed();
}

bool RadioGroup::ItemEnabled(std::int32_t index) const {
    // Any index out of range reads as disabled.
    return index >= 0 && index < Count() && itemEnabled_[static_cast<std::size_t>(index)];
}

void RadioGroup::SetItemEnabled(std::int32_t index, bool enabled) {
    if (index < 0 || index >= Count())
        return;
    if (itemEnabled_[static_cast<std::size_t>(index)] == enabled)
        return;
    itemEnabled_[static_cast<std::size_t>(index)] = enabled;
    Changed();
}

void SpinEdit::SetValue(std::int32_t value) {
    // The value is clamped before it is compared. With range 1 to 255, a request of 0 stores 1; if
    // the value is already 1, nothing changes and OnChange does not run.
    if (Assign(value_, std::clamp(value, min_, max_)) && OnChange)
        OnChange();
}

void ComboBox::Clear() {
    // An already empty list with no selection returns without notifying.
    if (items_.empty() && itemIndex_ == -1)
        return;
    items_.clear();
    itemIndex_ = -1;
    Changed();
}

std::int32_t ComboBox::AddItem(const std::string& item) {
    // upper_bound places an equal item after the existing equals, so duplicates are allowed and
    // keep their insertion order. Example: adding C to B, D gives index 1.
    auto at = sorted_ ? std::upper_bound(items_.begin(), items_.end(), item) : items_.end();
    const auto index = static_cast<std::int32_t>(at - items_.begin());
    items_.insert(at, item);
    // A selection at or after the insertion point moves up by one so that the same item stays
    // selected: with D selected at index 1 in B, D, inserting C at 1 moves the selection to 2.
    if (itemIndex_ >= index)
        ++itemIndex_;
    Changed();
    return index;
}

std::int32_t ComboBox::IndexOf(const std::string& text) const {
    auto it = std::find(items_.begin(), items_.end(), text);
    return it == items_.end() ? -1 : static_cast<std::int32_t>(it - items_.begin());
}

void ComboBox::SetItemIndex(std::int32_t index) {
    // Out-of-range indexes become -1; observers hear the change, but no handler runs.
    Assign(itemIndex_, index >= 0 && index < Count() ? index : -1);
}

std::string ComboBox::Text() const {
    return itemIndex_ >= 0 ? items_[static_cast<std::size_t>(itemIndex_)] : std::string{};
}

void ComboBox::UserSelect(std::int32_t index) {
    // OnChange runs even when the selection is unchanged, because it is called regardless of what
    // Assign reports.
    SetItemIndex(index);
    if (OnChange)
        OnChange();
}

Grid::Grid(std::string name, std::vector<std::int32_t> columnWidths)
    : Control(std::move(name)),
      columnWidths_(std::move(columnWidths)),
      rows_(1, std::vector<std::string>(columnWidths_.size())) {}

void Grid::SetRowCount(std::int32_t count) {
    // The title row always stays, so a count of 0 or less becomes 1.
    count = std::max(count, 1);
    if (count == RowCount())
        return;
    // New rows get one empty cell per column; a selected row past the new end moves to the last
    // row.
    rows_.resize(static_cast<std::size_t>(count), std::vector<std::string>(columnWidths_.size()));
    if (row_ >= count)
        row_ = count - 1;
    Changed();
}

const std::string& Grid::Cell(std::int32_t col, std::int32_t row) const {
    return rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
}

void Grid::SetCell(std::int32_t col, std::int32_t row, std::string text) {
    Assign(rows_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col)),
           std::move(text));
}

void Grid::ClearRowsBelowTitle() {
    bool changed = false;
    for (std::size_t r = 1; r < rows_.size(); ++r) {
        for (auto& cell : rows_[r]) {
            // The check comes before each clear, so observers are told once, and only if some cell
            // had text.
            changed = changed || !cell.empty();
            cell.clear();
        }
    }
    if (changed)
        Changed();
}

void Grid::SetRow(std::int32_t row) {
    // Unlike ComboBox, an out-of-range index throws instead of clearing the selection.
    if (row < 0 || row >= RowCount())
        throw std::out_of_range("Grid row index out of bounds");
    Assign(row_, row);
}

void Grid::SetCol(std::int32_t col) {
    if (col < 0 || col >= ColCount())
        throw std::out_of_range("Grid column index out of bounds");
    Assign(col_, col);
}

void Grid::UserClick(std::int32_t col, std::int32_t row) {
    // The column is set before the row, so a bad row throws after the column has already changed,
    // and OnClick then does not run.
    SetCol(col);
    SetRow(row);
    if (OnClick)
        OnClick();
}

}  // namespace velto::ui
