#include <algorithm>

#include "configurator/forms/forms.h"
#include "platform/pc/cp437.h"

namespace forms {

namespace {

constexpr int kPanelRows = 24;
constexpr int kColumns = platform::TextScreen::kColumns;

// Copies entries up to, not including, the first one whose row is 0. No end marker is written:
// entries behind keep what an earlier panel or the screen left there, which is why every screen
// sets its own end markers.
template <typename Entry>
void copyTable(std::span<const Entry> from, std::array<Entry, kTableSize>& to) {
  size_t count = std::min(from.size(), to.size());
  for (size_t i = 0; i < count && from[i].row != 0; ++i) to[i] = from[i];
}

}  // namespace

void Forms::displayPanel(int number) {
  const Panel& p = panel(number);
  platform::TextScreen& s = screen();
  // The equipment flags pick the monochrome (B000h) or the colour (B800h) buffer on the PC; here
  // both buffers are the one screen, so the choice changes nothing.
  for (int row = 1; row <= kPanelRows; ++row) {
    std::string codes = platform::cp437::fromUtf8(p.rows[row - 1]);
    codes.resize(row == kPanelRows ? kColumns - 1 : kColumns, ' ');
    s.putCharacters(row, 1, codes);
  }
  // The last cell of row 24 and the whole message line: blanks in the normal attribute, which
  // also removes a message and the insert indicator.
  s.at(kPanelRows, kColumns) = platform::Cell{' ', platform::attr::Normal};
  for (int column = 1; column <= kColumns; ++column)
    s.at(25, column) = platform::Cell{' ', platform::attr::Normal};

  copyTable(p.fields, fieldTable);
  copyTable(p.positions, positionTable);
}

void Forms::openPanel(PanelId id, int fields, int positions) {
  displayPanel(id);
  useTables(fields, positions);
}

void Forms::useTables(int fields, int positions) {
  fieldTable[static_cast<size_t>(fields)] = {};
  positionTable[static_cast<size_t>(positions)] = {};
}

}  // namespace forms
