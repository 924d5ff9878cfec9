#pragma once
// Reading the screen back in tests, as the user sees it.

#include <string>

#include "platform/pc/cp437.h"
#include "platform/pc/screen.h"

namespace testing_support {

// `count` cells of a row from `column` on, as UTF-8.
inline std::string cells(const platform::TextScreen& screen, int row, int column, int count) {
  std::string codes;
  for (int c = column; c < column + count; ++c) codes += static_cast<char>(screen.at(row, c).ch);
  return platform::cp437::toUtf8(codes);
}

// A whole row as UTF-8, without its trailing blanks.
inline std::string trimmedRow(const platform::TextScreen& screen, int row) {
  std::string text = screen.rowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace testing_support
