#pragma once
// CONFIG.1KR as card images: 80-byte EBCDIC records of a keyword and blank-separated operands.
// The parsing here touches neither screen nor disk, so that it can be driven by any byte string.

#include <string>
#include <string_view>
#include <vector>

#include "configurator/config/configuration.h"

namespace config {

inline constexpr size_t kRecordLength = 80;
inline constexpr int kLastTokenColumn = 79;  // column 80 is never looked at
inline constexpr size_t kRecordsPerBlock = 16;
inline constexpr unsigned char kEndOfFile = 0x1A;

struct Token {
  int column = 0;  // first column, from 1
  int length = 0;
};

// The next token of a converted record from column p on, within columns 1 to 79; p moves past
// it. False when only blanks remain: the rest of the record is then abandoned.
bool nextToken(std::string_view record, int& p, Token& token);

// One record converted with ebcdicToAscii; a short record (the end of a file whose length is not
// a multiple of 80) is taken as padded with blanks.
std::string convertRecord(std::string_view bytes);

// Converts the text with asciiToEbcdic over a record of 80 EBCDIC blanks (a longer text is cut at
// 80) and appends the record to the image.
void writeRecord(std::string& image, std::string_view text);

// What reading a file image did, for the screen to show.
struct LoadReport {
  int records = 0;                 // records read; 0 for an empty or missing file
  int known = 0;                   // records that start with a keyword of the file
  std::vector<std::string> lines;  // lines to print under the banner, in order
  bool messageShown = false;       // the reader must confirm with ENTER
  bool tooMany = false;            // the fatal case: the program must end
  // Signs of a damaged file that the screens pass over in silence, one line each, without the
  // record's values (one may be a password): a record cut short by the end of the file, a record
  // of a user before any USER record.
  std::vector<std::string> damage;
};

// How a value is taken from its record. The screens work on the bare tokens; the writer puts one
// blank after each value, so the blanks beyond that one before the next token are the padding the
// value was written with, and keeping them lets the same file be written again byte for byte.
enum class Spacing {
  Tokens,     // the bare token (and the four 8-character values blank-padded to 8)
  AsWritten,  // the token with the blanks that follow it, less one, when another token follows
};

// Applies a file image (the bytes of CONFIG.1KR, empty when there is none) to the configuration,
// which holds the defaults. On tooMany the configuration is partly filled and must not be used.
LoadReport readConfigurationImage(std::string_view image, Configuration& configuration,
                                  Spacing spacing = Spacing::Tokens);

}  // namespace config
