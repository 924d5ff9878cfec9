#pragma once
// Queries over the user table that both the screens and END make: slots and entries in their
// order, moving between users and devices, and device addresses that must not clash. Plain
// functions of the configuration; the callers show the messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"

namespace config {

// The first slot holding this USERID (8 characters, exact), or kNone.
int findUser(const Configuration& configuration, std::string_view userId);
// The recorded users' slots, in slot order.
std::vector<int> usedSlots(const Configuration& configuration);
// The slot's entries (1 to 26) of one kind, kMinidiskKind or kLinkKind, in entry order.
std::vector<int> devicesOfKind(const Configuration& configuration, int slot, std::string_view kind);
int firstFreeSlot(const Configuration& configuration);
int firstFreeEntry(const Configuration& configuration, int slot);

// The next recorded user after `currentUser`, or `currentUser` when there is none: no wrap, free
// slots skipped. `currentUser` may itself be a free slot (a user being added).
int nextUser(const Configuration& configuration, int currentUser);
int previousUser(const Configuration& configuration, int currentUser);
// The same for the slot's devices of one kind.
int nextDevice(const Configuration& configuration, int slot, int currentDevice,
               std::string_view kind);
int previousDevice(const Configuration& configuration, int slot, int currentDevice,
                   std::string_view kind);

// The address under which a device entry is known to its user's virtual machine: field 1 of a
// minidisk, field 3 of a link; empty for a free entry.
std::string_view deviceAddress(const Configuration& configuration, int slot, int entry);
// The printer or the terminal address.
bool isSystemAddress(const Configuration& configuration, std::string_view address);
// The clash of an address for entry `currentDevice` of `currentUser`, as the message the screens
// show ("Duplicate device address. This user has another 191"): another minidisk or link of the
// user has it, or it is the printer or the terminal address. Nothing when the address is free.
std::optional<std::string> checkDuplicateDeviceAddress(const Configuration& configuration,
                                                       int currentUser, int currentDevice,
                                                       std::string_view address);
// Does the first user with this USERID have a minidisk at this address?
bool ownerHasMinidisk(const Configuration& configuration, std::string_view ownerUserId,
                      std::string_view address);

}  // namespace config
