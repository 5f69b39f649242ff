#include "link/ProgrammerLink.h"

namespace velto {

ProgrammerLink::ProgrammerLink(Bridge& bridge, Clock& clock, Prompter& prompter)
    : spi_(bridge, clock, prompter),
      identification_(spi_, clock, prompter),
      pages_(spi_, clock, identification_.Geometry),
      clock_(clock),
      prompter_(prompter),
      ClockDivisor(spi_.ClockDivisor),
      PortState(spi_.PortState),
      ProgrammerFound(spi_.ProgrammerFound),
      SpeedIndex(spi_.SpeedIndex),
      Connected(spi_.Connected),
      FirmwareUpdating(spi_.FirmwareUpdating),
      VoltageSense(spi_.VoltageSense),
      OpenedSerial(spi_.OpenedSerial),
      Geometry(identification_.Geometry),
      ProgrammerTag(identification_.ProgrammerTag),
      PageDelay(pages_.PageDelay),
      HalfPageDelay(pages_.HalfPageDelay),
      ReadImage(pages_.ReadImage),
      ProgressHandler(pages_.ProgressHandler),
      ReadIntoPagePosition(pages_.ReadIntoPagePosition),
      ProgramFolder(identification_.ProgramFolder),
      SettingsFolder(pages_.SettingsFolder),
      ForceUpdate(identification_.ForceUpdate),
      EraseWholeSlot(pages_.EraseWholeSlot),
      ProgressMessageHandler(pages_.ProgressMessageHandler),
      ProcessMessages(pages_.ProcessMessages),
      StopRequested(pages_.StopRequested) {
    // Tags come through DrawTag, so a derived link can choose them.
    identification_.TagSource = [this] { return DrawTag(); };
}

ProgrammerLink::~ProgrammerLink() = default;

std::uint16_t ProgrammerLink::DrawTag() {
    return identification_.DrawRandomTag();
}

}  // namespace velto
