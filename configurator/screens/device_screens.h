#pragma once
// The minidisk and link screens work alike: a list of the current user's devices of one kind,
// with an add mark, and an update screen for one device. These run either; what differs between
// the kinds is described by the structs.

#include <span>
#include <string>
#include <string_view>

#include "configurator/config/configuration.h"
#include "configurator/items/items.h"
#include "configurator/screens/session.h"

namespace screens {

struct DeviceList {
  forms::PanelId panel;
  std::string_view kind;  // config::kMinidiskKind or kLinkKind
  Route update;           // the update screen of the kind
  // Puts a device on list line `line` (from 1): its field and position texts; a line without a
  // device gets nullptr.
  void (*showLine)(forms::Forms& forms, const config::Entry* device, int line);
};

Route deviceListScreen(Session& session, const DeviceList& list);

struct DeviceUpdate {
  const items::Item& item;  // its panel, fields, delete field and rule
  Route list;               // where the screen leaves to after recording or deleting, and with F5
  // The delete question: the first part, the stored address, the second part.
  std::string_view deleting;
  std::string_view areYouSure;
  bool marksChanged;  // END creates or enlarges the files of the minidisks marked changed
};

Route deviceUpdateScreen(Session& session, const DeviceUpdate& update);

}  // namespace screens
