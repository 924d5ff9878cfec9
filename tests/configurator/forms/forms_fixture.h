#pragma once
// A form engine on an in-memory PC without drives, for the tests of this folder.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "configurator/forms/forms.h"
#include "platform/testing/memory_pc.h"

namespace forms_testing {

class FormsTest : public ::testing::Test {
 protected:
  platform::MemoryPc pc{platform::Dos({})};
  forms::Forms forms{pc};

  platform::TextScreen& screen() { return pc.screen(); }

  // Puts these fields into use, followed by an end marker.
  void useFields(std::initializer_list<forms::PanelField> fields) {
    int i = 0;
    for (const forms::PanelField& f : fields) forms.fieldTable[i++] = f;
    forms.fieldTable[i] = {};
  }

  // The characters of `count` cells of a row from `column` on, as code page 437 codes.
  std::string cells(int row, int column, int count) {
    std::string codes;
    for (int c = column; c < column + count; ++c)
      codes += static_cast<char>(screen().at(row, c).ch);
    return codes;
  }
};

}  // namespace forms_testing
