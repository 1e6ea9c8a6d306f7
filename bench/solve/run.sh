#!/usr/bin/env bash
# Solves the n x n transportation LP of bench/generate (n = 300) and a fixed-charge
# facility MILP with kesmo, and the same models in GNU MathProg with glpsol, and prints
# the times, peak memories, objective values and ratios, for kesmo on 1 thread and on
# all threads. The objectives must agree to 1e-6 relative, or the script fails.
#
#   bench/solve/run.sh
#
# Environment: N (default 300), FL_M and FL_N (facilities and customers of the MILP,
# default 15 and 40), BUILD_DIR (default build-bench). Needs glpsol and /usr/bin/time:
# scripts/install-bench-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/models.sh
source bench/lib/models.sh

N=${N:-300}
FL_M=${FL_M:-15}
FL_N=${FL_N:-40}
BUILD_DIR=${BUILD_DIR:-build-bench}
need_tools
build_kesmo "$BUILD_DIR"
kesmo=$(realpath "$BUILD_DIR/kesmo")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

objective() { sed -n 's/.*OBJ=\([-0-9.eE+]*\).*/\1/p' "$1" | tail -1; }

status=0
printf "%-22s %8s %10s %10s %10s %18s %18s %8s %8s\n" model threads kesmo_s glpsol_s \
  time_ratio kesmo_kb glpsol_kb mem_ratio agree
for name in transport facility; do
  if [ "$name" = transport ]; then
    label="transport ${N}x${N}"
    mathprog_transport "$N" >"$work/$name.mod"
  else
    label="facility ${FL_M}x${FL_N}"
    mathprog_facility "$FL_M" "$FL_N" >"$work/$name.mod"
  fi
  read -r gs gm < <(timed "$work/$name.glpsol.txt" glpsol --math "$work/$name.mod")
  gobj=$(objective "$work/$name.glpsol.txt")
  for threads in 1 0; do
    if [ "$name" = transport ]; then
      kesmo_transport "$N" "$threads" >"$work/$name.ktf"
    else
      kesmo_facility "$FL_M" "$FL_N" "$threads" >"$work/$name.ktf"
    fi
    read -r ks km < <(cd "$work" && timed "$name.kesmo.txt" "$kesmo" "$name.ktf")
    kobj=$(objective "$work/$name.kesmo.txt")
    agree=$(awk -v a="$kobj" -v b="$gobj" 'BEGIN {
      if (a == "" || b == "") { print "no"; exit }
      d = a - b; if (d < 0) d = -d; s = (b < 0) ? -b : b; if (s < 1) s = 1
      print (d / s <= 1e-6) ? "yes" : "no" }')
    [ "$agree" = yes ] || status=1
    tlabel=$([ "$threads" = 1 ] && echo 1 || echo "all($(nproc))")
    printf "%-22s %8s %10s %10s %10s %18s %18s %8s %8s\n" "$label" "$tlabel" "$ks" "$gs" \
      "$(ratio "$ks" "$gs")" "$km" "$gm" "$(ratio "$km" "$gm")" "$agree"
    printf "  objective: kesmo %s, glpsol %s\n" "${kobj:-none}" "${gobj:-none}"
  done
done
[ "$status" -eq 0 ] || echo "objective values disagree" >&2
exit "$status"
