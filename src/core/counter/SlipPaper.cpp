/*
 * Turns the stored paper setting into its enum value; an unknown text means A4.
 */
#include "core/counter/SlipPaper.h"

#include "common/IniFile.h"

namespace sd {

SlipPaper readSlipPaper(const IniFile& ini) {
    return ini.readString(kProgramSection, kSlipPaperKey, kSlipPaperA4) == kSlipPaperReceipt
               ? SlipPaper::Receipt
               : SlipPaper::A4;
}

} // namespace sd
