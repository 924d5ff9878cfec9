// The least a program that looks files up in a large folder must do, to compare the subcommands
// with: read the folder's names once and state each named file. Started as they are, so that
// loading and starting a C++ program count on both sides.
//
//   folder_floor FOLDER [NAME...]

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  DIR* dir = ::opendir(argv[1]);
  if (dir == nullptr) return 1;
  long entries = 0;
  while (::readdir(dir) != nullptr) ++entries;
  int found = 0;
  for (int i = 2; i < argc; ++i) {
    struct stat st {};
    if (::fstatat(::dirfd(dir), argv[i], &st, AT_SYMLINK_NOFOLLOW) == 0) ++found;
  }
  ::closedir(dir);
  std::printf("%ld entries, %d of %d named files\n", entries, found, argc - 2);
  return 0;
}
