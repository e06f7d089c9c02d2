#!/usr/bin/env bash
# The launcher and the AppStream entry as the desktop's own tools read them.
# Usage: validate.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
desktop=$1
metainfo=$2

desktop-file-validate "$desktop"
echo "desktop-file-validate: $desktop is valid"
appstreamcli validate --no-net --pedantic "$metainfo"
