#pragma once
// A configuration for the benchmarks, as the JSON `krvacon import` reads: the default system
// settings and as many users as there are counts, user k with that many minidisks (addresses 191
// on, drive C:, one block each).

#include <cstdio>
#include <string>
#include <vector>

namespace bench {

inline std::string configurationJson(const std::vector<int>& minidisksPerUser) {
  std::string json = R"({"version": 1, "system": {"spoolDirectoryDrive": "C",
    "spoolFilesDrive": "C", "maxSpoolFiles": "032", "cpNucleusFile": "C:KN.1KR",
    "cpServicesFile": "C:VELD.1KR", "pageDatasetFile": "C:SWAP.1KR",
    "cpMessageFile": "C:KNMSG.1KR", "environmentFile": "C:TWS.1KR",
    "personalityFile": "C:ZORAK.1KR", "terminalSetupProgram": "C:PREPX.EXE",
    "terminalEmulationProgram": "C:CONSOLEX.EXE", "fileConversionProgram": "C:DATAXFER.EXE",
    "printerAddress": "00E", "terminalAddress": "01F", "autologUserId": ""},
    "processorControlOption": "N", "configPassword": "QUARTZ", "users": [)";
  for (size_t u = 0; u < minidisksPerUser.size(); ++u) {
    char userId[32];
    std::snprintf(userId, sizeof userId, "USER%02zu", u + 1);
    json += std::string(u > 0 ? "," : "") + R"({"userId": ")" + userId +
            R"(", "logonPassword": "PASS", "storageSize": "1024", "autoIplEnvironment": "",
            "devices": [)";
    for (int d = 0; d < minidisksPerUser[u]; ++d) {
      char address[16];
      std::snprintf(address, sizeof address, "%03X", 0x191 + d);
      json += std::string(d > 0 ? "," : "") + R"({"kind": "minidisk", "virtualAddress": ")" +
              address + R"(", "driveId": "C", "blockCount": "1", "accessMode": "W",
              "readSharePassword": "READ", "writeSharePassword": "WRITE"})";
    }
    json += "]}";
  }
  return json + "]}\n";
}

// The system files END looks for, so that it finds them all.
inline constexpr const char* kSystemFiles[] = {"KN.1KR",    "VELD.1KR",     "SWAP.1KR",
                                               "KNMSG.1KR", "TWS.1KR",      "ZORAK.1KR",
                                               "PREPX.EXE", "CONSOLEX.EXE", "DATAXFER.EXE"};

}  // namespace bench
