#pragma once
// The configurator's 15 fixed panels: an 80 x 24 image (the last cell of row 24 is not part of
// it) with its field table and position table, in stored order.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace forms {

inline constexpr uint8_t kFieldMarker = 0xFA;     // every cell of an input field
inline constexpr uint8_t kPositionMarker = 0xF9;  // the first cell of an output position
inline constexpr int kPanelCount = 15;

// The panels by what they show; the value is the panel number.
enum class PanelId : int {
  Title = 0,
  Password = 1,
  FunctionMenu = 2,
  SystemConfiguration = 3,
  ConfiguratorPassword = 4,
  UserSelection = 5,
  UserFunctionSelection = 6,
  UserEnvironment = 7,
  MinidiskList = 8,
  MinidiskUpdate = 9,
  LinkList = 10,
  LinkUpdate = 11,
  SystemHelp1 = 12,
  SystemOptions = 13,
  SystemHelp2 = 14,
};

struct PanelField {
  uint16_t row = 0;  // 0 ends a table
  uint16_t firstColumn = 0;
  uint16_t endColumn = 0;  // one past the last column
  int width() const { return endColumn - firstColumn; }
  bool operator==(const PanelField&) const = default;
};

struct PanelPosition {
  uint16_t row = 0;  // 0 ends a table
  uint16_t column = 0;
  bool operator==(const PanelPosition&) const = default;
};

struct Panel {
  std::array<std::string_view, 24> rows;  // UTF-8, as the screen shows them
  std::span<const PanelField> fields;
  std::span<const PanelPosition> positions;
};

// Panel 0 to 14.
const Panel& panel(int number);
inline const Panel& panel(PanelId id) {
  return panel(static_cast<int>(id));
}

}  // namespace forms
