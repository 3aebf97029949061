#!/bin/sh
# Stands in for a test whose package is missing, so that CTest reports it as skipped.
echo "skipped: $*"
exit 77
