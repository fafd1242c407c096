#!/bin/sh
# The usage and the version that cannot be written are said on standard
# error with status 1, not left unsaid behind status 0.
# Usage: usage_to_full_device.sh TESMIRA
set -u
program=$1
# Qt takes the locale from the environment, and the system's reason with it:
# the expected text is the C locale's.
export LC_ALL=C
for option in --help --version; do
  errors=$("$program" "$option" 2>&1 >/dev/full)
  status=$?
  if [ "$status" -ne 1 ] || [ "$errors" != "tesmira: write error: No space left on device" ]; then
    echo "tesmira $option >/dev/full: status $status, standard error: $errors"
    exit 1
  fi
done
