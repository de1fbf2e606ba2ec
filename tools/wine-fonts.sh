#!/bin/sh
# The fonts of the Wine prefix in WINEPREFIX, for the test and run commands.
# Wine's own fonts (Marlett for the caption buttons, the symbol and fixed
# fonts) go where every program finds them, all but Wine's Tahoma: its small
# sizes draw "ů" as a box and garble ě, ř and ň. Tahoma and the dialog font
# ("MS Shell Dlg" of the resources) are drawn with Liberation Sans (Debian's
# fonts-liberation2), which has every Czech letter.
set -e
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for font in /usr/share/wine/fonts/*.ttf; do
  name="$(basename "$font")"
  case "$name" in
    tahoma*) rm -f "$fonts/$name" ;;
    *) cp -u "$font" "$fonts/" ;;
  esac
done
key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2"; do
  wine reg add "$key" /v "$face" /d "Liberation Sans" /f >/dev/null 2>&1
done
# Wine's server started by the registry edits has ended before the caller starts its own.
wineserver -w
