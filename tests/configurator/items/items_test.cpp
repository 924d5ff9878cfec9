#include "configurator/items/items.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const items::Item* const kAll[] = {
    &items::systemSettings(), &items::systemOptions(), &items::configuratorPassword(),
    &items::environment(),    &items::minidisk(),      &items::link()};

// The screens open each item's panel with as many fields as it describes: a description that
// lost or gained a field would shift every value after it.
TEST(Items, DescribeEveryFieldOfTheirPanelOnceUnderANameOfItsOwn) {
  for (const items::Item* item : kAll) {
    SCOPED_TRACE(item->fields[0].jsonName);
    int panelFields = 0;
    for (const forms::PanelField& field : forms::panel(item->panel).fields)
      panelFields += field.row != 0;
    EXPECT_EQ(item->count(), panelFields);
    std::set<std::string_view> names;
    std::set<int> values;
    for (const items::Field& field : item->fields) {
      EXPECT_TRUE(names.insert(field.jsonName).second) << field.jsonName;
      EXPECT_TRUE(values.insert(field.value).second) << field.jsonName;
    }
    EXPECT_LT(item->deleteField, item->count());
  }
}

// Values kept at 8 characters must have a field of 8: the USERIDs and the password.
TEST(Items, PaddedValuesHaveFieldsOfEight) {
  for (const items::Item* item : kAll)
    for (int f = 0; f < item->count(); ++f)
      if (item->paddedToId(f)) {
        EXPECT_EQ(item->width(f), config::kIdWidth) << item->fields[f].jsonName;
      }
}

}  // namespace
