// The notification mail reader: turns saved payment-notification mails, in
// Shift-JIS or raw ISO-2022-JP form, into ledger entries, and the mail stage
// of the start-up sequence that reads every mail file in the mail folder.
#pragma once

#include <filesystem>
#include <string_view>

class LedgerGrid;
struct ProgramSettings;

// Appends the new entries of one mail file's bytes to the ledger.
void ReadMailText(LedgerGrid& ledger, const ProgramSettings& settings, std::string_view bytes);

// Reads one mail file and appends its new entries; EInOutError when it cannot be read.
void ReadMailFile(LedgerGrid& ledger, const ProgramSettings& settings,
                  const std::filesystem::path& path);

// Reads every plain file in MailDir whose name ends in MailExt.
void ReadMailStage(LedgerGrid& ledger, const ProgramSettings& settings);
