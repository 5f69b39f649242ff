#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dataflash/EmptySlot.h"
#include "window/SettingsFixture.h"
#include "window/SlotListPanel.h"
#include "window/SlotRows.h"
#include "window/UnitCommandsFixture.h"

namespace velto::testing {

class RecordingClipboard : public Clipboard {
  public:
    void SetText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

inline std::string Padded(std::string text, std::size_t length) {
    text.resize(length, ' ');
    return text;
}

// The slot list over a window model whose device selection is a fake, with entries made in
// memory and the geometry of a portable programmer.
class SlotListTest : public ::testing::Test, public ModelFixture {
  protected:
    SlotListTest() {
        link.Geometry.ProgrammerType = 3;
        link.Geometry.DataFlashSize = 8388608;
        link.Geometry.PageSize = 1024;
        link.Geometry.SlotBlockSize = 258 * 1024;
        link.Geometry.MaxSlots = 31;
        for (std::size_t c = 0; c < kSlotGridTitles.size(); ++c) {
            window.SlotGrid.SetCell(static_cast<std::int32_t>(c), 0, kSlotGridTitles[c]);
        }
    }

    // Appends slot k (0-based) at the portable programmer's slot positions.
    SlotHeaderBytes& AddSlot(const std::string& text, const std::string& file,
                             const std::string& device) {
        const auto k = state.Entries.EntryCount();
        const std::string number = std::string(k < 9 ? "00" : "0") + std::to_string(k + 1);
        const std::string description = Padded(number + " " + text, 32);
        const auto start = k * 258;
        const SlotHeaderBytes h =
            MakeHeader(static_cast<std::uint16_t>(start + 258), 2, description, file, device);
        state.Entries.Add(std::make_unique<SlotEntry>(start, start + 258, 2, description,
                                                      Padded(file, 20), Padded(device, 12), h));
        headers.push_back(h);
        return headers.back();
    }
    // Rebuilds entry `index` with the header as modified by the test.
    void Commit(std::int32_t index) {
        const SlotEntry& e = state.Entries.Get(index);
        auto copy = std::make_unique<SlotEntry>(e.StartPage(), e.NextPage(), e.PageCount(),
                                                e.Description(), e.Filename(), e.Device(),
                                                headers[static_cast<std::size_t>(index)]);
        state.Entries.Delete(index);
        state.Entries.Insert(index, std::move(copy));
    }
    void AddEmptySlot() {
        const auto k = state.Entries.EntryCount();
        const SlotEntry placeholder(k * 258, k * 258 + 258, 2, "", "", "", {});
        state.Entries.Add(std::make_unique<SlotEntry>(EmptySlotEntry(placeholder)));
        headers.push_back(state.Entries.Get(k).Header());
    }

    // Kept apart from the entries so that a test can change a header and commit it.
    std::deque<SlotHeaderBytes> headers;
    RecordingProgressFactory progress;
    RecordingClipboard clipboard;
    SlotListPanel slots{SlotListPorts{window, state, data, link, prompter, progress, clipboard}};
};

}  // namespace velto::testing
