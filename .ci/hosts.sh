#!/usr/bin/env bash
# Checks the many-machine batch recipes on 3 hosts, each a network namespace with an sshd of
# its own, under every fault of one host (see .ci/hosts.py); with --time, times them.
#   .ci/hosts [--time [LINES [NUMBERS]]]   with --time, bigfact on NUMBERS numbers (3000) in
#                                          parts of LINES lines (100); the hosts take the
#                                          first 5 cores taskset allows, the sender the rest
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" != 0 ]; then
  echo "hosts: skipped: network namespaces need root"
  exit 0
fi
cmake -S . -B build >/dev/null
cmake --build build -j --target termcount bigfact primepairs >/dev/null
exec /usr/bin/python3 .ci/hosts.py "$@"
