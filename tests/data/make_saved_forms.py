#!/usr/bin/env python3
"""Writes mails and settings files in the forms that real programs save them
in, for the tests to read: the mails made and saved by Python's email and
mailbox packages, the settings file written by Python's codecs the way
editors save it.

usage: make_saved_forms.py FOLDER

FOLDER/mail/ receives one file per form of a mail:
  jis-7bit-crlf.eml, jis-7bit-lf.eml   ISO-2022-JP, 7bit, CR LF and LF
  jis-qp.eml, jis-base64.eml           ISO-2022-JP, quoted-printable and base64
  utf8-qp.eml, utf8-base64.eml         UTF-8, quoted-printable and base64
  utf8-8bit.eml, utf8-8bit-lf.eml      UTF-8, 8bit, CR LF and LF
  eucjp-8bit.eml                       EUC-JP, 8bit
  alternative-html.eml                 multipart/alternative: ISO-2022-JP text, then HTML
  mixed-attachment.eml                 multipart/mixed: UTF-8 base64 text, then a PDF
  mixed-alternative.eml                multipart/mixed: multipart/alternative (text, HTML
                                       of another notice), then a PDF
  forwarded.eml                        a mail with the notice attached (message/rfc822)
  folded-date.eml                      every header folded, the Date within its time
  folded-date-after-name.eml           the Date folded right after "Date:"
  mbox-lf.mbox, mbox-crlf.mbox         three mails in an mbox, LF and CR LF
  sjis-export-crlf.txt, sjis-export-lf.txt
                                       Shift-JIS text as a mail program shows the mail
  sjis-export-headers-qp.txt, sjis-export-headers-base64.txt
                                       the same with all the headers of a UTF-8 mail
                                       (quoted-printable, base64) kept above the text
  sjis-export-headers-multipart.txt    the same of the multipart ABC mail, then the
                                       export of the Yamada mail
  one-after-the-other.eml              the multipart ABC mail, then the Yamada mail
All hold the "Yamada" notice (4 Jun 2008, 5,800 yen at a Japanese merchant)
but alternative-html, the folded ones (the "ABC" notice, 12 May 2008, 1,234
yen at ABC SHOP) and the mboxes (ABC, a bank news mail, then Yamada).

FOLDER/settings/ receives one settings file in each encoding:
  cp932.ini (CR LF), utf8-bom.ini (CR LF), utf8.ini (LF, no mark),
  utf16le-bom.ini and utf16be-bom.ini (CR LF)
"""

import email.policy
import mailbox
import os
import sys
import time
from email.message import EmailMessage

NOTICE = """山田花子 様

いつもTovan銀行デビットをご利用いただき、ありがとうございます。お客さまのデビットカードのご利用がありましたので、お知らせいたします。

==============================
・ご利用日時：{used}
・ご利用金額（税込）：{amount}円
・ご利用加盟店：{merchant}

ご利用金額は、ご利用時に普通預金口座からお引き落としいたしました。
――――――――――――――――――――
Tovan銀行 デビットサポートデスク
"""

NEWS = """山田花子 様

Tovan銀行からのお知らせです。
7月からデビットのご利用明細がウェブでもご覧いただけます。
"""

ABC = dict(date="Mon, 12 May 2008 15:40:18 +0900", used="2008/05/12 15:38",
           amount="1,234", merchant="ABC SHOP")
YAMADA = dict(date="Wed, 4 Jun 2008 09:05:33 +0900", used="2008/06/04 09:03",
              amount="5,800", merchant="山田書店")


def notice(mail, charset="iso-2022-jp", cte="7bit", policy=email.policy.SMTP):
    message = EmailMessage(policy=policy)
    message["Date"] = mail["date"]
    message["From"] = "Tovan銀行 <debit-info@tovan-bank.example>"
    message["To"] = "hanako@example.net"
    message["Subject"] = "【ご利用のお知らせ】Tovan銀行デビット"
    message["Message-ID"] = "<%s@tovan-bank.example>" % mail["used"].replace("/", "").replace(
        " ", "").replace(":", "")
    message.set_content(NOTICE.format(**mail), charset=charset, cte=cte)
    return message


def news():
    message = EmailMessage(policy=email.policy.default)
    message["Date"] = "Tue, 1 Jul 2008 10:00:00 +0900"
    message["From"] = "Tovan銀行 <info@tovan-bank.example>"
    message["To"] = "hanako@example.net"
    message["Subject"] = "Tovan銀行からのお知らせ"
    message.set_content(NEWS, charset="iso-2022-jp", cte="7bit")
    return message


def html_of(mail):
    # The notice lines stand at the start of their lines, ended by <br>.
    lines = NOTICE.format(**mail).splitlines()
    return "<html><body>\n" + "".join(line + "<br>\n" for line in lines) + "</body></html>\n"


def write(path, data):
    with open(path, "wb") as file:
        file.write(data)


def export_text(message, linesep, all_headers=False):
    """The mail as a mail program shows it and saves it as text: a few
    headers, decoded, or all of them as they stand, and the text of its body."""
    raw = message.as_bytes()
    parsed = email.message_from_bytes(raw, policy=email.policy.default)
    if all_headers:
        lines = raw.split(b"\r\n\r\n", 1)[0].decode("ascii").split("\r\n") + [""]
    else:
        lines = ["Date: " + str(parsed["Date"]), "From: " + str(parsed["From"]),
                 "To: " + str(parsed["To"]), "Subject: " + str(parsed["Subject"]), ""]
    lines += parsed.get_body(preferencelist=("plain",)).get_content().splitlines()
    return (linesep.join(lines) + linesep).encode("cp932")


def make_mails(folder):
    os.makedirs(folder, exist_ok=True)
    crlf, lf = email.policy.SMTP, email.policy.default
    write(os.path.join(folder, "jis-7bit-crlf.eml"), notice(YAMADA).as_bytes())
    write(os.path.join(folder, "jis-7bit-lf.eml"), notice(YAMADA, policy=lf).as_bytes())
    for name, charset, cte in [("jis-qp", "iso-2022-jp", "quoted-printable"),
                               ("jis-base64", "iso-2022-jp", "base64"),
                               ("utf8-qp", "utf-8", "quoted-printable"),
                               ("utf8-base64", "utf-8", "base64"),
                               ("utf8-8bit", "utf-8", "8bit"),
                               ("eucjp-8bit", "euc-jp", "8bit")]:
        write(os.path.join(folder, name + ".eml"), notice(YAMADA, charset, cte).as_bytes())
    write(os.path.join(folder, "utf8-8bit-lf.eml"),
          notice(YAMADA, "utf-8", "8bit", policy=lf).as_bytes())

    alternative = notice(ABC)
    alternative.add_alternative(html_of(ABC), subtype="html", charset="iso-2022-jp", cte="7bit")
    write(os.path.join(folder, "alternative-html.eml"), alternative.as_bytes())

    nested = notice(YAMADA)
    nested.add_alternative(html_of(ABC), subtype="html", charset="iso-2022-jp", cte="7bit")
    nested.add_attachment(b"%PDF-1.4\n" + bytes(range(256)) * 4, maintype="application",
                          subtype="pdf", filename="statement.pdf")
    write(os.path.join(folder, "mixed-alternative.eml"), nested.as_bytes())

    mixed = notice(YAMADA, "utf-8", "base64")
    mixed.add_attachment(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n" + bytes(range(256)) * 8,
                         maintype="application", subtype="pdf", filename="statement.pdf")
    write(os.path.join(folder, "mixed-attachment.eml"), mixed.as_bytes())

    forwarded = EmailMessage(policy=crlf)
    forwarded["Date"] = "Thu, 5 Jun 2008 20:00:00 +0900"
    forwarded["From"] = "hanako@example.net"
    forwarded["To"] = "hanako@example.org"
    forwarded["Subject"] = "Fwd: ご利用のお知らせ"
    forwarded.set_content("転送します。\n", charset="utf-8", cte="base64")
    forwarded.add_attachment(notice(YAMADA, "iso-2022-jp", "base64"))
    write(os.path.join(folder, "forwarded.eml"), forwarded.as_bytes())

    write(os.path.join(folder, "folded-date.eml"),
          notice(ABC, policy=crlf.clone(max_line_length=30)).as_bytes())
    after_name = notice(ABC).as_bytes().replace(b"Date: Mon,", b"Date:\r\n\tMon,", 1)
    write(os.path.join(folder, "folded-date-after-name.eml"), after_name)

    # Python's mailbox writes the line ends of its system: LF here, CR LF on Windows.
    for name, linesep in [("mbox-lf.mbox", b"\n"), ("mbox-crlf.mbox", b"\r\n")]:
        path = os.path.join(folder, name)
        if os.path.exists(path):
            os.remove(path)
        mailbox.linesep = linesep
        box = mailbox.mbox(path)
        for message in (notice(ABC, policy=lf), news(), notice(YAMADA, policy=lf)):
            entry = mailbox.mboxMessage(message)
            entry.set_from("MAILER-DAEMON", time.gmtime(1214874000))
            box.add(entry)
        box.close()

    write(os.path.join(folder, "sjis-export-crlf.txt"), export_text(notice(YAMADA), "\r\n"))
    write(os.path.join(folder, "sjis-export-lf.txt"), export_text(notice(YAMADA), "\n"))
    # Exports that keep the headers of a mail whose body they decoded.
    write(os.path.join(folder, "sjis-export-headers-qp.txt"),
          export_text(notice(YAMADA, "utf-8", "quoted-printable"), "\r\n", True))
    write(os.path.join(folder, "sjis-export-headers-base64.txt"),
          export_text(notice(YAMADA, "utf-8", "base64"), "\r\n", True))
    write(os.path.join(folder, "sjis-export-headers-multipart.txt"),
          export_text(alternative, "\r\n", True) + export_text(notice(YAMADA), "\r\n"))
    # Two mails written one after the other, the first of them multipart.
    write(os.path.join(folder, "one-after-the-other.eml"),
          alternative.as_bytes() + notice(YAMADA).as_bytes())


SETTINGS = """[Position]
NumberOfRow=12

[FileSearch]
TovanMailPath=/home/hanako/銀行メール
MailFileExtension=.eml

[LastBalance]
LastBalance=120,000
LastBalanceDate=2008/05/01

[SaveDir]
CsvSaveDir=/home/hanako/家計簿

[StoreName]
0=ABC SHOP\tABCショップ 駅前店
1=山田書店\t山田書店〜本店
"""


def make_settings(folder):
    os.makedirs(folder, exist_ok=True)
    crlf = SETTINGS.replace("\n", "\r\n")
    # The wave dash as Windows' Japanese input gives it (U+FF5E), which CP932 holds.
    write(os.path.join(folder, "cp932.ini"), crlf.replace("\u301c", "\uff5e").encode("cp932"))
    write(os.path.join(folder, "utf8-bom.ini"), crlf.encode("utf-8-sig"))
    write(os.path.join(folder, "utf8.ini"), SETTINGS.encode("utf-8"))
    write(os.path.join(folder, "utf16le-bom.ini"), b"\xff\xfe" + crlf.encode("utf-16-le"))
    write(os.path.join(folder, "utf16be-bom.ini"), b"\xfe\xff" + crlf.encode("utf-16-be"))


def main():
    folder = sys.argv[1]
    make_mails(os.path.join(folder, "mail"))
    make_settings(os.path.join(folder, "settings"))


if __name__ == "__main__":
    main()
