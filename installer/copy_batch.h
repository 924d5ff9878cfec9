#pragma once
// TKRVALC.BAT, the batch file that performs the installation when it is run: three diskette
// groups of copies and an ending, with the lines of each group written only when the install set
// needs them.

#include <array>
#include <string>
#include <string_view>

#include "installer/catalogue.h"
#include "platform/dos/dos.h"

namespace installer {

inline constexpr std::string_view kBatchFileName = "TKRVALC.BAT";

inline constexpr std::array<std::string_view, 30> batchLines{
    "LOADEX TKRVADD2",
    "IF NOT EXIST TKRVADD2.BAS GOTO NODD2",
    "ECHO ON",
    "COPY A:CONFIG.1KR C:/V",
    "COPY A:KRVACON.EXE C:/V",
    "COPY A:KRVA.COM C:/V",
    "COPY A:VELD.1KR C:/V",
    "COPY A:KN.1KR C:/V",
    "COPY A:KNMSG.1KR C:/V",
    ":NODD2",
    "ECHO OFF",
    "LOADEX TKRVADD3",
    "IF NOT EXIST TKRVADD3.BAS GOTO NODD3",
    "ECHO ON",
    "COPY A:TWS.1KR C:/V",
    ":NODD3",
    "ECHO OFF",
    "LOADEX TKRVADD4",
    "RESTORE A: C:",
    "IF NOT EXIST TKRVADD2.BAS GOTO NOEOJ",
    "IF NOT EXIST TKRVADD3.BAS GOTO NOEOJ",
    "IF NOT EXIST TKRVA.100 GOTO NOEOJ",
    "LOADEX TKRVA01",
    "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL",
    "A:KRVADEL",
    ":NOEOJ",
    "LOADEX TKRVA03",
    "IF NOT EXIST A:KRVADEL.BAT GOTO NODEL",
    "A:KRVADEL",
    ":NODEL",
};

// includeLine[i] tells whether batchLines[i] is written for the install flags of the catalogue.
std::array<bool, batchLines.size()> includedLines(const InstallCatalogue& catalogue);

// The file's bytes: each included line ended by CR LF, then the end-of-file character 1Ah.
std::string copyBatchText(const InstallCatalogue& catalogue);

enum class BatchStatus {
  Written,
  NotConfirmed,  // in place under its name, but the flush of the folder failed
  Failed,        // not in place: an earlier batch file is as it was
};

struct BatchOutcome {
  BatchStatus status = BatchStatus::Written;
  platform::DosError error = platform::DosError::None;
  // The temporary file of a failed write, when even removing it failed.
  std::string leftBehind;
};

// Writes TKRVALC.BAT in the current directory of C: through a temporary file that is flushed and
// then renamed over it, so that a failure leaves any earlier batch file as it was. The temporary
// file is created only under a name that nothing on C: has at that moment, so that nothing else
// is ever written over, and is removed again on a failure.
BatchOutcome writeCopyBatch(const platform::Dos& dos, const InstallCatalogue& catalogue);

}  // namespace installer
