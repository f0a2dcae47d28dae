#!/usr/bin/env bash
# A one-minute run of the checksum-list fuzzer; a crash, a leak, undefined
# behaviour or a broken invariant fails the step.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/../.." && pwd)}
bash "$ROOT/scripts/fuzz.sh" 60
