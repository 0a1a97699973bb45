#!/bin/sh
# Builds the sample mail files and the demo settings file of this folder from
# the readable UTF-8 sources in source/: mails saved as Shift-JIS text or in
# their raw ISO-2022-JP form, with CR LF line ends, and Dunvel.ini in CP932.
# Run it again after editing a source; the results are committed.
set -eu
cd "$(dirname "$0")"

# encode CHARSET < utf8 > bytes: CR LF line ends, then the mail's encoding.
encode() { sed 's/$/\r/' | iconv -f UTF-8 -t "$1"; }

encode CP932 < source/abc-shop.eml > mail-2008-05-12-sjis.txt
encode ISO-2022-JP < source/tovan-mart.eml > mail-2008-05-17-jis.txt
encode CP932 < source/yamada-shoten.eml > mail-2008-05-21-sjis.txt
encode ISO-2022-JP < source/sakura-coffee.eml > mail-2008-06-01-jis.txt
# Several mails saved into one file: a new payment, a mail without one, and
# a second copy of the 12 May mail, which adds nothing.
cat source/abc-shop-june.eml source/bank-news.eml source/abc-shop.eml |
  encode CP932 > mail-2008-06-saved-sjis.txt

# The raw form keeps a Japanese merchant name in the colon's JIS run, so the
# reader takes bytes 5 to 259 of the line; the table maps that text.
sakura_raw=$(printf '%s' '・ご利用加盟店：さくら珈琲' | iconv -f UTF-8 -t ISO-2022-JP |
  tail -c +5 | head -c 255)
sed "s/@SAKURA_RAW@/$(printf '%s' "$sakura_raw" | sed 's/[\\&/]/\\&/g')/" source/Dunvel.ini.in |
  encode CP932 > Dunvel.ini
