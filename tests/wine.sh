#!/bin/sh
# Starts or stops the wineserver that the tests of the Windows build share:
#   wine.sh start WINE WINESERVER   |   wine.sh stop WINESERVER
# A persistent server takes each run of the program from seconds down to milliseconds. The first
# program of a fresh server starts wine's own services, which keep the standard streams they
# inherit; so a throwaway first run takes that turn, with nothing of ours open.
set -e
case "$1" in
  start)
    "$2" wineboot -i >/dev/null 2>&1 </dev/null || true
    "$3" -w </dev/null >/dev/null 2>&1
    "$3" -p </dev/null >/dev/null 2>&1
    "$2" cmd /c exit </dev/null >/dev/null 2>&1
    echo "wineserver running for $WINEPREFIX"
    ;;
  stop)
    "$2" -k || true
    ;;
esac
