#!/usr/bin/env bash
# Remakes libreoffice-pdfa3b.pdf, a PDF/A-3b file as LibreOffice writes it, from the
# text beside it (Debian 12, libreoffice-writer-nogui). The tests use the committed file.
set -euo pipefail
cd "$(dirname "$0")"
home=$(mktemp -d)
HOME="$home" soffice --headless \
  --convert-to 'pdf:writer_pdf_Export:{"SelectPdfVersion":{"type":"long","value":"3"}}' \
  --outdir "$home" libreoffice-pdfa3b.txt
mv "$home/libreoffice-pdfa3b.pdf" .
rm -rf "$home"
