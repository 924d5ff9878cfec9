/*
 * Parses card images into a Configuration and collects what the user must be told.
 * readConfigurationImage cuts the image into 80-byte pieces, convertRecord makes each one
 * readable, and a single Loader applies them in file order. The Loader remembers the current user
 * and device between records, so a record's meaning depends on those before it. RecordReader takes
 * the operands off one record through nextToken. Unknown words are reported and skipped, while too
 * many users or devices stops the whole load.
 */
#include "configurator/config/records.h"

#include <algorithm>

#include "configurator/config/ebcdic.h"

namespace config {
namespace {

// The three ranges follow one another in keywordTable, and each range ends where the next begins.
constexpr int kSubKeywordsOfSpool = 0;  // keywordTable 0 to 2 name systemSettings 0 to 2
constexpr int kSubKeywordsOfFile = 3;   // keywordTable 3 to 11 name systemSettings 3 to 11
constexpr int kFirstRecordKeyword = 12;

constexpr std::string_view kTooMany =
    "File contains too many users or too many minidisks/links for a user";

// The values are positions in keywordTable, since the switch in apply compares them with what
// findKeyword returns. The order here and in the table must stay the same.
enum Keyword {
  MDSK = 12,
  LINK,
  FILE,
  USER,
  STOR,
  SPOOL,
  END,
  PRNT,
  TERM,
  KYBD,
  SYST,
  ALOG,
  AIPL,
  OPTN
};

// The range matters: a word is accepted only where its kind belongs, so a FILE sub-keyword at the
// start of a record is not recognized.
int findKeyword(std::string_view word, int first, int last) {
  for (int k = first; k <= last; ++k)
    if (keywordTable[k] == word) return k;
  return -1;
}

// Walks one record's tokens; every reading stops the record at its first missing token.
class RecordReader {
 public:
  // The record is held by reference and must outlive the reader.
  RecordReader(const std::string& record, Spacing spacing) : record_(record), spacing_(spacing) {}
  // A keyword, or any token that is compared rather than kept: always bare.
  bool word(std::string& out) {
    Token token;
    if (!nextToken(record_, p_, token)) return false;
    out = record_.substr(static_cast<size_t>(token.column - 1), static_cast<size_t>(token.length));
    return true;
  }
  // A value, taken as the spacing says.
  bool next(std::string& out) {
    Token token;
    if (!nextToken(record_, p_, token)) return false;
    size_t length = static_cast<size_t>(token.length);
    if (spacing_ == Spacing::AsWritten) {
      // The look ahead works on a copy of the position, so the following token is still there for
      // the next call. A value at column 6 with the next token at column 15 gets length 15 - 6 - 1
      // = 8, its padding included. The last token of a record has nothing after it and stays bare.
      int after = p_;
      Token following;
      if (nextToken(record_, after, following))
        length = static_cast<size_t>(following.column - token.column - 1);
    }
    out = record_.substr(static_cast<size_t>(token.column - 1), length);
    return true;
  }

 private:
  const std::string& record_;
  Spacing spacing_;
  int p_ = 1;
};

class Loader {
 public:
  Loader(Configuration& configuration, LoadReport& report, Spacing spacing)
      : c_(configuration), report_(report), spacing_(spacing) {}

  // False on the fatal case.
  bool apply(const std::string& record) {
    RecordReader tokens(record, spacing_);
    std::string word;
    // A blank record, such as the padding at the end of the file, is passed over and not counted
    // as known.
    if (!tokens.word(word)) return true;
    int keyword = findKeyword(word, kFirstRecordKeyword, static_cast<int>(keywordTable.size()) - 1);
    if (keyword < 0) {
      notRecognized(record, word);
      return true;
    }
    ++report_.known;
    // A file the configurator never writes may hold user records before any USER record; they
    // have no user to belong to.
    bool belongsToUser = keyword == MDSK || keyword == LINK || keyword == STOR || keyword == AIPL;
    if (belongsToUser && user_ < 0) {
      report_.damage.push_back("Record " + std::to_string(report_.records) + " (" + word +
                               ") belongs to no user: it is skipped");
      return true;
    }

    std::string value;
    switch (keyword) {
      case MDSK:
      case LINK: {
        // The counter goes up before use, so the first device after a USER record lands in entry
        // 1; entry 0 holds the user's own settings.
        if (++device_ > kLastDevice) return tooMany(record);
        Entry& entry = c_.entry(user_, device_);
        const Store store = keyword == MDSK ? Store::Minidisk : Store::Link;
        entry[device::deviceKind] = keyword == MDSK ? kMinidiskKind : kLinkKind;
        const int fields = keyword == MDSK ? device::kMinidiskFields : device::kLinkFields;
        for (int f = 1; f <= fields; ++f) {
          // When operands run out, the remaining fields keep what they held before.
          if (!tokens.next(value)) break;
          entry[f] = paddedToId(store, f) ? padTo(value, kIdWidth) : value;
        }
        break;
      }
      case FILE:
      case SPOOL: {
        if (!tokens.word(value)) break;
        int first = keyword == FILE ? kSubKeywordsOfFile : kSubKeywordsOfSpool;
        int last = keyword == FILE ? kFirstRecordKeyword - 1 : kSubKeywordsOfFile - 1;
        int sub = findKeyword(value, first, last);
        if (sub < 0) {
          notRecognized(record, value);
          break;
        }
        if (tokens.next(value)) c_.systemSettings[sub] = value;
        break;
      }
      case USER: {
        if (!tokens.next(value)) break;
        // The id is read before the counter moves, so a USER record without operands starts no new
        // user, and the records after it still go to the previous one.
        if (++user_ >= kUserSlots) return tooMany(record);
        device_ = 0;
        c_.userId(user_) = padTo(value, kIdWidth);
        if (tokens.next(value)) c_.entry(user_, 0)[env::logonPassword] = value;
        break;
      }
      case STOR:
        if (tokens.next(value)) c_.entry(user_, 0)[env::storageSize] = value;
        break;
      case AIPL:
        if (tokens.next(value)) c_.entry(user_, 0)[env::autoIplEnvironment] = value;
        break;
      case PRNT:
        if (tokens.next(value)) c_.systemSettings[setting::printerAddress] = value;
        break;
      case TERM:
        if (tokens.next(value)) c_.systemSettings[setting::terminalAddress] = value;
        break;
      case ALOG:
        if (tokens.next(value)) c_.systemSettings[setting::autologUserId] = padTo(value, kIdWidth);
        break;
      case SYST:
        // The first two operands are read only to get past them; the third is the password. Each
        // read overwrites the value, and a record with fewer operands changes nothing.
        if (tokens.next(value) && tokens.next(value) && tokens.next(value))
          c_.configPassword = padTo(value, kIdWidth);
        break;
      case OPTN:
        if (tokens.word(value)) c_.processorControlOption = value == optionKeyword ? "Y" : "N";
        break;
      default:  // END, KYBD
        break;
    }
    return true;
  }

 private:
  // The record is shown in full above the message, and loading goes on with the next one.
  void notRecognized(const std::string& record, std::string_view token) {
    report_.lines.emplace_back(" ");
    report_.lines.push_back(record);
    report_.lines.push_back("THE TOKEN " + std::string(token) + " NOT RECOGNIZED");
    report_.messageShown = true;
  }

  bool tooMany(const std::string& record) {
    report_.lines.emplace_back(" ");
    report_.lines.push_back(record);
    report_.lines.emplace_back(kTooMany);
    report_.tooMany = true;
    return false;
  }

  Configuration& c_;
  LoadReport& report_;
  Spacing spacing_;
  int user_ = -1;
  int device_ = 0;
};

}  // namespace

// Columns count from 1 and string positions from 0, which is why the lookup subtracts one. For
// "USER OP" the first call gives column 1, length 4 and moves p to 5; the second gives column 6,
// length 2 and moves p to 8.
bool nextToken(std::string_view record, int& p, Token& token) {
  // The smaller of the two limits keeps the scan inside a record shorter than 79 characters.
  int last = std::min(kLastTokenColumn, static_cast<int>(record.size()));
  auto blank = [&](int column) { return record[static_cast<size_t>(column - 1)] == ' '; };
  int s = std::max(p, 1);
  while (s <= last && blank(s)) ++s;
  if (s > last) {
    p = s;
    return false;
  }
  int end = s;
  while (end <= last && !blank(end)) ++end;
  token = Token{s, end - s};
  p = end;
  return true;
}

std::string convertRecord(std::string_view bytes) {
  std::string record(kRecordLength, ' ');
  for (size_t i = 0; i < bytes.size() && i < kRecordLength; ++i)
    record[i] = static_cast<char>(ebcdicToAscii(static_cast<uint8_t>(bytes[i])));
  return record;
}

LoadReport readConfigurationImage(std::string_view image, Configuration& configuration,
                                  Spacing spacing) {
  LoadReport report;
  Loader loader(configuration, report, spacing);
  for (size_t offset = 0; offset < image.size(); offset += kRecordLength) {
    // Counted before the record is applied, because the damage message in apply uses this as the
    // record's number, from 1.
    ++report.records;
    if (!loader.apply(convertRecord(image.substr(offset, kRecordLength)))) return report;
  }
  // A cut record has already been applied as if padded with blanks; this only adds the notice. For
  // 170 bytes it names record 3 and says the file ends 10 bytes into it.
  if (image.size() % kRecordLength != 0)
    report.damage.push_back("Record " + std::to_string(image.size() / kRecordLength + 1) +
                            " is cut short: the file ends " +
                            std::to_string(image.size() % kRecordLength) +
                            " bytes into it, and what followed is lost");
  if (report.records == 0) {
    report.lines = {" ", "", "Configuration File Not Found. Using Defaults."};
    report.messageShown = true;
  }
  return report;
}

}  // namespace config
