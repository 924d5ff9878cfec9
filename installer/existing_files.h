#pragma once
// The existing-files resolution: the instructions, the list of product files found on C: with a
// pointer moved by the cursor keys and an action chosen for each file by a function key, and the
// QUIT confirmation.

#include <array>
#include <string>
#include <string_view>

#include "installer/catalogue.h"
#include "installer/key_map.h"
#include "installer/termination.h"
#include "platform/pc/pc.h"

namespace installer {

// The list screen's message line: row 23 from column 8, 70 characters wide.
inline constexpr int kMessageRow = 23;
inline constexpr int kMessageColumn = 8;
inline constexpr int kMessageWidth = 70;
inline constexpr std::string_view kInvalidEntry =
    "             * * *  INVALID ENTRY - Try again  * * *";
inline constexpr std::string_view kActionStillRequired =
    "             * * *   ACTION  STILL  REQUIRED   * * *";
inline constexpr std::string_view kPreviouslyRenamed = "File was previously renamed.";
static_assert(kInvalidEntry.size() + 18 == kMessageWidth);

// Writes 70 blanks over the message line.
void clearMessageLine(platform::TextScreen& screen);

// The state of the list screen, shared with the rename dialog that F2 starts.
struct FileList {
  static constexpr int firstRow = 12;
  // The catalogue entry (0 to 7) shown on each row from firstRow on.
  std::array<int, kInstalledFiles> rowEntry{};
  int lastRow = firstRow - 1;
  int pointerRow = firstRow;
  std::string listMessage = std::string(kMessageWidth, ' ');
  // Listed files still without an action; it only goes down.
  int pendingCount = 0;
  bool redrawPending = true;
  bool rearmPending = true;

  int entryIndexAt(int row) const { return rowEntry[static_cast<size_t>(row - firstRow)]; }
};

// Disables the special keys and shows the instructions until Enter is pressed.
void showInstructions(platform::Pc& pc, SpecialKeys& specialKeys);

// Disables the special keys and asks whether to quit: Enter returns with nothing changed, Q or q
// sets UserQuit. Other keys are ignored.
void showQuitScreen(platform::Pc& pc, SpecialKeys& specialKeys, TerminationCode& terminationCode);

class ExistingFilesScreen {
 public:
  ExistingFilesScreen(platform::Pc& pc, SpecialKeys& specialKeys, InstallCatalogue& catalogue,
                      TerminationCode& terminationCode);
  // The list actions are bound to this screen; they must not outlive it.
  ~ExistingFilesScreen() { specialKeys_.disableSpecialKeys(); }
  ExistingFilesScreen(const ExistingFilesScreen&) = delete;
  ExistingFilesScreen& operator=(const ExistingFilesScreen&) = delete;

  // The instructions, then the list until every file has an action and Enter is pressed, or the
  // user confirmed QUIT.
  void run();

  const FileList& list() const { return list_; }

  void drawFileList();
  void pointFirstPending();
  void armListKeys();

  // The list actions; each continues at the top of the list loop.
  void chooseSave();
  void chooseReplace();
  void reviewInstructions();
  void quitRequest();
  void movePointerUp();
  void movePointerDown();
  void rejectKey();

 private:
  void choose(Status status, bool install);
  void erasePointer();
  void writePointer();
  void hideCursor();

  platform::Pc& pc_;
  SpecialKeys& specialKeys_;
  InstallCatalogue& catalogue_;
  TerminationCode& terminationCode_;
  FileList list_;
};

// The whole resolution; its results are in the catalogue entries and, on QUIT, terminationCode.
void resolveExistingFiles(platform::Pc& pc, SpecialKeys& specialKeys, InstallCatalogue& catalogue,
                          TerminationCode& terminationCode);

}  // namespace installer
