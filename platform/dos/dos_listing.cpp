#include "platform/dos/dos_listing.h"

#include <cerrno>
#include <cstring>

#include "platform/dos/dos_name.h"

namespace platform {
namespace {

constexpr char fold(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameName(std::string_view host, std::string_view dosName) {
  if (host.size() != dosName.size()) return false;
  for (size_t i = 0; i < host.size(); ++i)
    if (fold(host[i]) != dosName[i]) return false;
  return true;
}

// The smallest power of two of at least twice `names` slots: the index stays at most half full.
size_t slotsFor(size_t names) {
  size_t slots = 16;
  while (slots < names * 2) slots *= 2;
  return slots;
}

}  // namespace

uint64_t DosListing::hash(std::string_view name) {
  uint64_t h = 14695981039346656037u;  // FNV-1a over the folded name
  for (char c : name) h = (h ^ static_cast<unsigned char>(fold(c))) * 1099511628211u;
  // FNV's low bits differ too little between names that differ only in their last characters
  // (F0000001.DAT, F0000002.DAT); the high bits are mixed in before the index masks them off.
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9u;
  return h ^ (h >> 32);
}

size_t DosListing::slotOf(std::string_view dosName) const {
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash(dosName) & mask;; i = (i + 1) & mask)
    if (slots_[i] == 0 || sameName(names_[slots_[i] - 1].view(), dosName)) return i;
}

bool DosListing::index(uint32_t n) {
  char key[kLongestName];
  const std::string_view host = names_[n].view();
  for (size_t i = 0; i < host.size(); ++i) key[i] = fold(host[i]);
  uint32_t& slot = slots_[slotOf(std::string_view(key, host.size()))];
  if (slot != 0) return false;
  slot = n + 1;
  return true;
}

void DosListing::reindex(size_t slots) {
  std::erase_if(names_, [](const Name& name) { return name.length == 0; });
  slots_.assign(slots, 0);
  for (uint32_t n = 0; n < names_.size(); ++n) index(n);
}

DosListing DosListing::read(DIR* folder) {
  DosListing listing;
  // The names first, then the index at its final size, in one pass over them.
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(folder);
    if (!entry) {
      listing.complete_ = errno == 0;
      break;
    }
    const std::string_view host = entry->d_name;
    if (!canBeDosName(host)) continue;
    Name& name = listing.names_.emplace_back();
    std::memcpy(name.host, host.data(), host.size());
    name.length = static_cast<uint8_t>(host.size());
  }
  listing.slots_.assign(slotsFor(listing.names_.size()), 0);
  for (uint32_t n = 0; n < listing.names_.size(); ++n) {
    if (listing.index(n)) {
      ++listing.kept_;
    } else {
      listing.names_[n].length = 0;  // the same name in another case came first
      listing.hidesAName_ = true;
    }
  }
  return listing;
}

const char* DosListing::find(std::string_view dosName) const {
  if (slots_.empty() || dosName.empty() || dosName.size() > kLongestName) return nullptr;
  const uint32_t slot = slots_[slotOf(dosName)];
  return slot == 0 ? nullptr : names_[slot - 1].host;
}

bool DosListing::set(std::string_view dosName, std::string_view hostName) {
  erase(dosName);
  if (!canBeDosName(hostName) || !sameName(hostName, dosName)) return false;
  if (slotsFor(kept_ + 1) > slots_.size()) reindex(slotsFor(kept_ + 1));
  Name& name = names_.emplace_back();
  std::memcpy(name.host, hostName.data(), hostName.size());
  name.length = static_cast<uint8_t>(hostName.size());
  index(static_cast<uint32_t>(names_.size() - 1));
  ++kept_;
  return true;
}

void DosListing::erase(std::string_view dosName) {
  if (slots_.empty() || dosName.empty() || dosName.size() > kLongestName) return;
  const size_t mask = slots_.size() - 1;
  size_t hole = slotOf(dosName);
  if (slots_[hole] == 0) return;
  names_[slots_[hole] - 1].length = 0;
  --kept_;
  // Linear probing without tombstones: each later name of the run that may stand in the hole
  // moves back into it.
  for (size_t i = (hole + 1) & mask; slots_[i] != 0; i = (i + 1) & mask) {
    const size_t home = hash(names_[slots_[i] - 1].view()) & mask;
    // The name stays where it is if its home lies cyclically in (hole, i].
    const bool stays = hole < i ? (home > hole && home <= i) : (home > hole || home <= i);
    if (stays) continue;
    slots_[hole] = slots_[i];
    hole = i;
  }
  slots_[hole] = 0;
}

void DosListing::created(std::string_view hostName) {
  if (!canBeDosName(hostName)) return;
  char key[kLongestName];
  for (size_t i = 0; i < hostName.size(); ++i) key[i] = fold(hostName[i]);
  const std::string_view dosName(key, hostName.size());
  if (const char* kept = find(dosName)) {
    if (hostName != kept) hidesAName_ = true;
    return;
  }
  set(dosName, hostName);
}

bool DosListing::removed(std::string_view hostName) {
  if (!canBeDosName(hostName)) return true;
  if (hidesAName_) return false;
  char key[kLongestName];
  for (size_t i = 0; i < hostName.size(); ++i) key[i] = fold(hostName[i]);
  const std::string_view dosName(key, hostName.size());
  const char* kept = find(dosName);
  if (!kept) return true;
  // Another host name under the DOS name would be one the listing never saw made.
  if (hostName != kept) return false;
  erase(dosName);
  return true;
}

}  // namespace platform
