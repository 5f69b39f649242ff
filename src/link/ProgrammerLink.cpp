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
      ChosenProgrammer(spi_.ChosenProgrammer),
      OpenedSerial(spi_.OpenedSerial),
      OpenedLocation(spi_.OpenedLocation),
      KeepLockWhenClosed(spi_.KeepLockWhenClosed),
      Geometry(identification_.Geometry),
      ProgrammerTag(identification_.ProgrammerTag),
      HeldTag(identification_.HeldTag),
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
    // The programmers' locks lie in the settings folder the owner sets.
    spi_.LockFolder = &pages_.SettingsFolder;
}

ProgrammerLink::~ProgrammerLink() = default;

std::vector<ListedProgrammer> ProgrammerLink::ListConnectedProgrammers() {
    UsbTransport& usb = spi_.Usb();
    // No error boxes: the caller reports what the list says, as the connection does.
    usb.UsbErrorReporting = false;
    usb.CountDevices();
    return ListProgrammers(usb);
}

std::uint16_t ProgrammerLink::DrawTag() {
    return identification_.DrawRandomTag();
}

}  // namespace velto
