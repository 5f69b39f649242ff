/*
 * Writes one slot image to the programmer inside a progress window and reports the result. The
 * view lives only in the inner block, so it is closed before any message appears. A link exception
 * from the write or the read-back check is shown as its own text. A write that reports failure
 * gets "Programming Error".
 */
#include "build/SlotWriter.h"

#include "contents/ContentsCommands.h"
#include "contents/ProgMain.h"
#include "link/ReadProgrammer.h"

namespace velto {

namespace {

// The final return covers a value outside the three listed modes.
const char* SuccessText(UploadMode mode) {
    switch (mode) {
        case UploadMode::New:
            return "Program loaded successfully";
        case UploadMode::Replace:
            return "Program replaced successfully";
        case UploadMode::Delete:
            return "Program deleted successfully";
    }
    return "";
}

}  // namespace

bool WriteSlot(const SlotWriterPorts& ports, const THexList& slotImage, const TProgramEntry& entry,
               std::int32_t flashSize, std::int32_t eepromSize, UploadMode mode, bool batch) {
    bool written = false;
    {
        auto view = ports.ProgressWindows.OpenProgressView();
        TForm1 form(ports.Link, *view);
        view->SetCaption(TForm1::kDefaultCaption);
        view->SetMessage("Checking Programmer");
        const SlotWrite slot{slotImage, entry.StartPage(), entry.PageCount(), flashSize,
                             eepromSize};
        try {
            written = form.WriteImageWithProgress(slot);
            // The read-back check runs only after a successful write and only when VerifyWrites is
            // set; an EISPException from either step takes the error path below.
            if (written && ports.VerifyWrites) {
                RequireSameImage(form, slot);
            }
        } catch (const ReadProgrammer::EISPException& e) {
            // The view is closed and released before the error is shown, so no progress window
            // stays open behind the message.
            view->Close();
            view.reset();
            ports.Prompts.ShowError(e.what());
            return false;
        }
        view->Close();
    }
    if (!written) {
        ports.Prompts.ShowError("Programming Error");
        return false;
    }
    if (!batch) {
        ports.Prompts.Inform(SuccessText(mode));
    }
    return true;
}

}  // namespace velto
