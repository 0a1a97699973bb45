// Writes a benchmark data folder: the settings file, the ledger file and the
// mail folder, always the same bytes for the same arguments.
//
// dunvel-bench-data <folder> <mail-files> <ledger-entries>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "bench/BenchData.h"

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <folder> <mail-files> <ledger-entries>\n", argv[0]);
    return 2;
  }
  try {
    BenchShape shape;
    shape.MailFiles = std::stoll(argv[2]);
    shape.LedgerEntries = std::stoll(argv[3]);
    std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    BenchData data(shape);
    WriteBenchFolder(folder, data);
    const BenchCounts& counts = data.Counts();
    std::printf(
        "%s: %lld mail files, %lld mails, %lld new entries, %lld ledger entries, %lld rows\n",
        folder.c_str(), static_cast<long long>(shape.MailFiles),
        static_cast<long long>(counts.Mails), static_cast<long long>(counts.NewEntries),
        static_cast<long long>(counts.LedgerEntries),
        static_cast<long long>(counts.RowsAfterStartUp()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
