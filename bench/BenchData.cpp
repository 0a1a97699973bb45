#include "bench/BenchData.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

#include "platform/Encoding.h"

namespace {

// A small generator of its own (splitmix64), so that the data is the same
// with every standard library.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number in 0 .. n-1.
  uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }
  bool Percent(unsigned p) { return Below(100) < p; }

  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Below(i)]);
  }

 private:
  uint64_t state_;
};

// The texts of the mails and files, written here as UTF-8 and taken as CP932
// once, as the bank's mail program would have them.
std::string Cp932(std::string_view utf8) {
  std::string cp932;
  if (!Utf8ToCp932(utf8, cp932)) throw std::logic_error("a bench text has no CP932 form");
  return cp932;
}

// The merchants of the generated payments: names in ASCII and in Japanese,
// one with a comma (quoted in the ledger file). The first two are mapped by
// the settings file's merchant name table.
constexpr std::array<std::string_view, 11> kMerchantsUtf8 = {"ABC SHOP",
                                                             "TOVAN MART",
                                                             "Sakura Coffee",
                                                             "BOOKS ODORI",
                                                             "Yamada Shoten, Main St.",
                                                             "さくら珈琲",
                                                             "山田商店",
                                                             "コンビニ東口店",
                                                             "ブックス大通り",
                                                             "定食 まつ屋",
                                                             "AMAZING ONLINE STORE 0123-45-6789"};
constexpr std::array<std::string_view, 2> kDisplayNamesUtf8 = {"ABCショップ 駅前店", "Tovanマート"};

// The lines of a payment notification between the headers and the notice
// lines, and after them.
constexpr std::string_view kGreetingUtf8 =
    "山田花子 様\n"
    "\n"
    "いつもTovan銀行デビットをご利用いただき、ありがとうございます。\n"
    "お客さまのデビットカードのご利用がありましたので、お知らせいたします。\n"
    "\n";
constexpr std::string_view kClosingUtf8 =
    "\n"
    "ご利用金額は、ご利用時に普通預金口座からお引き落としいたしました。\n"
    "お心当たりのない場合は、下記までお問い合わせください。\n"
    "\n"
    "――――――――――――――――――――\n"
    "Tovan銀行 デビットサポートデスク\n"
    "電話 0120-000-000（受付時間 9:00-18:00）\n"
    "このメールは送信専用です。\n"
    "――――――――――――――――――――\n";
// The bank's news, which has notice lines but no payment.
constexpr std::string_view kNewsUtf8 =
    "山田花子 様\n"
    "\n"
    "7月1日より、デビットカードのご利用明細をインターネットバンキングでご確認いただけます。\n"
    "・ご利用明細の確認方法：ログイン後「明細照会」を選択\n"
    "・ご利用可能時間：24時間\n"
    "\n"
    "Tovan銀行\n";

// The CP932 texts, made once for the whole run.
struct BenchTexts {
  std::array<std::string, kMerchantsUtf8.size()> Merchants;
  std::array<std::string, kDisplayNamesUtf8.size()> DisplayNames;
  std::string Greeting = Cp932(kGreetingUtf8);
  std::string Closing = Cp932(kClosingUtf8);
  std::string News = Cp932(kNewsUtf8);
  std::string UsedAt = Cp932("・ご利用日時：");
  std::string Amount = Cp932("・ご利用金額（税込）：");
  std::string Yen = Cp932("円");
  std::string Merchant = Cp932("・ご利用加盟店：");
  std::string HeaderLine = Cp932("日時,確認,支払い,預金残高,加盟店名,");

  BenchTexts() {
    for (size_t i = 0; i < Merchants.size(); ++i) Merchants[i] = Cp932(kMerchantsUtf8[i]);
    for (size_t i = 0; i < DisplayNames.size(); ++i) DisplayNames[i] = Cp932(kDisplayNamesUtf8[i]);
  }
};

const BenchTexts& Texts() {
  static const BenchTexts texts;
  return texts;
}

// The anchor: the last known balance and its date, as the settings file gives them.
constexpr int32_t kAnchorBalance = 2000000000;
constexpr std::string_view kAnchorBalanceText = "2,000,000,000";
constexpr std::string_view kAnchorDate = "2008/01/01";

// A calendar date from a day count since 1970-01-01 (proleptic Gregorian).
struct Civil {
  int Year, Month, Day;
};
Civil CivilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  return {static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)};
}

// Days from 1970-01-01 to 2008-01-01, a Tuesday.
constexpr int64_t kEpochDays = 13879;
constexpr std::array<const char*, 7> kWeekdays = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct Moment {
  Civil Date;
  int Hour, Minute, Second;
  const char* Weekday;
};
Moment MomentOf(int64_t seconds) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  return {CivilFromDays(kEpochDays + days), static_cast<int>(rest / 3600),
          static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60),
          kWeekdays[static_cast<size_t>((kEpochDays + days) % 7)]};
}

// The ledger's time stamp, YYYY/MM/DD HH:MM:SS.
std::string StampOf(int64_t seconds) {
  Moment m = MomentOf(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", m.Date.Year, m.Date.Month,
                m.Date.Day, m.Hour, m.Minute, m.Second);
  return text;
}

// The date of a mail header, with or without its weekday: "Tue, 1 Jan 2008 00:00:00".
std::string HeaderDateOf(int64_t seconds, bool weekday) {
  Moment m = MomentOf(seconds);
  char text[48];
  std::snprintf(text, sizeof text, "%s%s%d %s %04d %02d:%02d:%02d", weekday ? m.Weekday : "",
                weekday ? ", " : "", m.Date.Day, kMonths[static_cast<size_t>(m.Date.Month - 1)],
                m.Date.Year, m.Hour, m.Minute, m.Second);
  return text;
}

// An amount with comma grouping, as the bank writes it; empty for zero, as the program does.
std::string GroupedAmount(int64_t amount) {
  if (amount == 0) return {};
  std::string digits = std::to_string(amount < 0 ? -amount : amount);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text.push_back(',');
    text.push_back(digits[i]);
  }
  return amount < 0 ? "-" + text : text;
}

// A ledger field as the program writes it: a text with a comma in double quotes.
void AppendCsvField(std::string& line, std::string_view text) {
  if (text.find(',') != std::string_view::npos) {
    line.push_back('"');
    line.append(text);
    line.push_back('"');
  } else {
    line.append(text);
  }
  line.push_back(',');
}

bool IsLeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One CP932 line in the raw ISO-2022-JP form: every run of double-byte
// characters as JIS codes between ESC $ B and ESC ( B.
void AppendJisLine(std::string& out, std::string_view sjis) {
  bool inRun = false;
  for (size_t i = 0; i < sjis.size(); ++i) {
    auto c1 = static_cast<unsigned char>(sjis[i]);
    if (IsLeadByte(c1) && i + 1 < sjis.size()) {
      unsigned j1 = c1 - (c1 <= 0x9F ? 0x71u : 0xB1u);
      j1 = j1 * 2 + 1;
      unsigned j2 = static_cast<unsigned char>(sjis[++i]);
      if (j2 > 0x7F) --j2;
      if (j2 >= 0x9E) {
        j2 -= 0x7D;
        ++j1;
      } else {
        j2 -= 0x1F;
      }
      if (!inRun) out.append("\x1B$B");
      inRun = true;
      out.push_back(static_cast<char>(j1));
      out.push_back(static_cast<char>(j2));
    } else {
      if (inRun) out.append("\x1B(B");
      inRun = false;
      out.push_back(static_cast<char>(c1));
    }
  }
  if (inRun) out.append("\x1B(B");
}

// Appends CP932 text, line by line, with CR LF ends, in the chosen form.
void AppendMailText(std::string& out, std::string_view text, bool jis) {
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (jis) {
      AppendJisLine(out, line);
    } else {
      out.append(line);
    }
    out.append("\r\n");
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
}

}  // namespace

BenchData::BenchData(const BenchShape& shape) : shape_(shape) {
  Random random(shape.Seed);
  Texts();

  // Most files hold one mail; one in ten is a saved mailbox of two to four.
  mailsInFile_.resize(static_cast<size_t>(std::max<int64_t>(shape.MailFiles, 0)));
  int64_t mails = 0;
  for (uint32_t& count : mailsInFile_) {
    count = random.Percent(10) ? 2 + static_cast<uint32_t>(random.Below(3)) : 1;
    mails += count;
  }

  // The kinds of mail: bank news, a mail saved twice, a payment the ledger
  // file holds from an earlier start, and a new payment.
  enum class Kind : uint8_t { kNews, kDuplicate, kInLedger, kNew };
  std::vector<Kind> kinds(static_cast<size_t>(mails));
  int64_t inLedger = 0, fresh = 0;
  for (Kind& kind : kinds) {
    uint64_t r = random.Below(100);
    kind = r < 3 ? Kind::kNews : r < 8 ? Kind::kDuplicate : r < 28 ? Kind::kInLedger : Kind::kNew;
    if (kind == Kind::kInLedger && inLedger >= shape.LedgerEntries) kind = Kind::kNew;
    if (kind == Kind::kInLedger) ++inLedger;
    if (kind == Kind::kNew) ++fresh;
  }
  if (inLedger + fresh == 0) {
    for (Kind& kind : kinds)
      if (kind == Kind::kDuplicate) kind = Kind::kNew, ++fresh;
  }

  // The payments on one time line, a few minutes to an hour and a half apart;
  // which of them the ledger file holds is drawn at random.
  int64_t ledgerEntries = std::max<int64_t>(shape.LedgerEntries, 0);
  payments_.resize(static_cast<size_t>(ledgerEntries + fresh));
  int64_t seconds = 0;
  for (BenchPayment& payment : payments_) {
    seconds += 60 + static_cast<int64_t>(random.Below(5400));
    payment.Seconds = seconds;
    uint64_t size = random.Below(100);
    payment.Amount = static_cast<int32_t>(size < 80   ? 100 + random.Below(9900)
                                          : size < 95 ? 10000 + random.Below(40000)
                                                      : 50000 + random.Below(150000));
    payment.Merchant = static_cast<uint8_t>(random.Below(kMerchantsUtf8.size()));
    payment.Checked = random.Percent(70);
  }
  std::vector<int64_t> order(payments_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int64_t>(i);
  random.Shuffle(order);
  std::vector<int64_t> ledgerPayments(order.begin(), order.begin() + ledgerEntries);
  std::vector<int64_t> newPayments(order.begin() + ledgerEntries, order.end());
  for (int64_t p : ledgerPayments) payments_[static_cast<size_t>(p)].InLedger = true;

  // Each mail gets its payment; duplicates copy a mail of a payment, news has none.
  mails_.resize(kinds.size());
  size_t nextLedger = 0, nextNew = 0;
  std::vector<int64_t> mailed;
  mailed.reserve(static_cast<size_t>(inLedger + fresh));
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == Kind::kInLedger) mailed.push_back(ledgerPayments[nextLedger++]);
    if (kinds[i] == Kind::kNew) mailed.push_back(newPayments[nextNew++]);
    if (kinds[i] == Kind::kInLedger || kinds[i] == Kind::kNew) mails_[i].Payment = mailed.back();
  }
  for (size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i] == Kind::kDuplicate) {
      mails_[i].Payment = mailed[random.Below(mailed.size())];
    } else if (kinds[i] == Kind::kNews) {
      // A second after a payment, so it never shares a payment's time stamp.
      int64_t after = payments_.empty() ? 0 : payments_[random.Below(payments_.size())].Seconds;
      mails_[i].Seconds = after + 1;
    }
  }
  random.Shuffle(mails_);

  counts_.Mails = mails;
  counts_.NewEntries = fresh;
  counts_.LedgerEntries = ledgerEntries;
}

std::string BenchData::MailBytes(const Mail& mail, bool jis, uint64_t salt) const {
  const BenchTexts& texts = Texts();
  bool news = mail.Payment < 0;
  const BenchPayment* payment = news ? nullptr : &payments_[static_cast<size_t>(mail.Payment)];
  int64_t seconds = news ? mail.Seconds : payment->Seconds;
  // One header in ten has no weekday; the mail's id follows from its date.
  std::string date = HeaderDateOf(seconds, salt % 10 != 0);
  char id[16];
  std::snprintf(id, sizeof id, "%08llX",
                static_cast<unsigned long long>((static_cast<uint64_t>(seconds) * 2654435761u) &
                                                0xFFFFFFFFu));
  std::string stamp = StampOf(seconds);
  std::string messageDate = stamp.substr(0, 4) + stamp.substr(5, 2) + stamp.substr(8, 2) +
                            stamp.substr(11, 2) + stamp.substr(14, 2) + stamp.substr(17, 2);

  std::string text;
  text.reserve(2048);
  std::string sender = news ? "info" : "debit-info";
  text += "Return-Path: <" + sender + "@tovan-bank.example>\n";
  if (!news) {
    text += "Received: from mx1.tovan-bank.example (mx1.tovan-bank.example [192.0.2.25])\n";
    text +=
        "\tby mail.example.net with ESMTP id " + std::string(id) + " for <hanako@example.net>;\n";
    text += "\t" + date + " +0900 (JST)\n";
  }
  text += "Date: " + date + " +0900\n";
  text += "From: =?ISO-2022-JP?B?VG92YW4bJEI2ZDlUGyhC?= <" + sender + "@tovan-bank.example>\n";
  text += "To: hanako@example.net\n";
  text += news ? "Subject: =?ISO-2022-JP?B?VG92YW4bJEI2ZDlUJCskaSROJCpDTiRpJDsbKEI=?=\n"
               : "Subject: =?ISO-2022-JP?B?GyRCIVokNE14TVEkTiQqQ04kaSQ7IVsbKEJUb3ZhbhskQjZkOVQl"
                 "RyVTJUMlSBsoQg==?=\n";
  if (!news) text += "Message-ID: <" + messageDate + "." + id + "@tovan-bank.example>\n";
  text += "MIME-Version: 1.0\n";
  text += "Content-Type: text/plain; charset=ISO-2022-JP\n";
  text += "Content-Transfer-Encoding: 7bit\n";
  text += "\n";
  if (news) {
    text += texts.News;
  } else {
    // The card was used a minute or two before the bank sent the mail.
    std::string usedAt = StampOf(seconds - 60 - static_cast<int64_t>(salt % 60)).substr(0, 16);
    text += texts.Greeting;
    text += texts.UsedAt + usedAt + "\n";
    text += texts.Amount + GroupedAmount(payment->Amount) + texts.Yen + "\n";
    text += texts.Merchant + texts.Merchants[payment->Merchant] + "\n";
    text += texts.Closing;
  }

  std::string bytes;
  bytes.reserve(text.size() * 5 / 4 + 64);
  AppendMailText(bytes, text, jis);
  return bytes;
}

void BenchData::ForEachMailFile(
    const std::function<void(std::string_view, std::string_view)>& write) const {
  size_t next = 0;
  std::string bytes;
  for (size_t file = 0; file < mailsInFile_.size(); ++file) {
    // Half the files are saved as Shift-JIS text, half in the raw form.
    bool jis = file % 2 == 1;
    bytes.clear();
    for (uint32_t m = 0; m < mailsInFile_[file]; ++m, ++next)
      bytes += MailBytes(mails_[next], jis, next * 7919);
    char name[40];
    std::snprintf(name, sizeof name, "mail%07zu-%s.txt", file, jis ? "jis" : "sjis");
    write(name, bytes);
  }
}

std::string BenchData::LedgerFileBytes() const {
  const BenchTexts& texts = Texts();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(counts_.LedgerEntries) * 72 + 128);
  bytes += texts.HeaderLine + "\r\n";
  std::string anchor;
  AppendCsvField(anchor, kAnchorDate);
  AppendCsvField(anchor, "");
  AppendCsvField(anchor, "");
  AppendCsvField(anchor, kAnchorBalanceText);
  AppendCsvField(anchor, "");
  bytes += anchor + "\r\n";

  // The balances the last close wrote, from the anchor down; the program
  // holds them within 32 bits.
  int64_t balance = kAnchorBalance;
  std::string line;
  for (const BenchPayment& payment : payments_) {
    if (!payment.InLedger) continue;
    balance = std::max<int64_t>(balance - payment.Amount, std::numeric_limits<int32_t>::min());
    line.clear();
    AppendCsvField(line, StampOf(payment.Seconds));
    AppendCsvField(line, payment.Checked ? "**" : "");
    AppendCsvField(line, GroupedAmount(payment.Amount));
    AppendCsvField(line, GroupedAmount(balance));
    AppendCsvField(line, payment.Merchant < texts.DisplayNames.size()
                             ? texts.DisplayNames[payment.Merchant]
                             : texts.Merchants[payment.Merchant]);
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

std::string BenchData::SettingsFileBytes(const std::filesystem::path& folder) const {
  const BenchTexts& texts = Texts();
  std::string root = folder.string();
  std::string ini;
  ini += "[Position]\r\nNumberOfRow=15\r\n\r\n";
  ini += "[FileSearch]\r\nTovanMailPath=" + root + "/mail\r\nMailFileExtension=.txt\r\n\r\n";
  ini += "[LastBalance]\r\nLastBalance=" + std::string(kAnchorBalanceText) + "\r\n";
  ini += "LastBalanceDate=" + std::string(kAnchorDate) + "\r\n\r\n";
  ini += "[SaveDir]\r\nCsvSaveDir=" + root + "\r\n\r\n";
  ini += "[StoreName]\r\n";
  for (size_t i = 0; i < texts.DisplayNames.size(); ++i)
    ini += std::to_string(i) + "=" + texts.Merchants[i] + "\t" + texts.DisplayNames[i] + "\r\n";
  return ini;
}

namespace {

void WriteWholeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteBenchFolder(const std::filesystem::path& folder, const BenchData& data) {
  std::filesystem::create_directories(folder / "mail");
  WriteWholeFile(folder / "Dunvel.ini", data.SettingsFileBytes(folder));
  WriteWholeFile(folder / "Dunvel.csv", data.LedgerFileBytes());
  std::filesystem::path mail = folder / "mail";
  data.ForEachMailFile(
      [&](std::string_view name, std::string_view bytes) { WriteWholeFile(mail / name, bytes); });
}
