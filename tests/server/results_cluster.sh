#!/usr/bin/env bash
# Three gwresults processes sharing one PostgreSQL database answer as one: runs uploaded, results
# published and daily challenges sent to any of them are verified and listed alike by all three.
# Usage: results_cluster.sh GWRESULTS GWSIM GW_RESULT_ADDRESS CORPUS_DIR STATE_DIR
set -euo pipefail
gwresults=$1
gwsim=$2
result_address=$3
corpus=$(cd "$4" && pwd)
state=$5
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    "$here/postgres-cluster.sh" stop "$state" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

"$here/postgres-cluster.sh" start "$state" >/dev/null
address=$(cat "$state/address")
if [[ $address != postgresql://* ]]; then
    echo "skipped: $address"
    exit 0
fi

servers=()
for i in 0 1 2; do
    "$gwresults" --listen 127.0.0.1:0 --db "$address" --web "$work/no-web" --upload-rate 0 >"$work/out$i" 2>"$work/err$i" &
    pids+=($!)
done
for i in 0 1 2; do
    for _ in $(seq 100); do [[ -s $work/out$i ]] && break; sleep 0.1; done
    line=$(head -n 1 "$work/out$i")
    [[ $line == "listening on http://127.0.0.1:"* ]] || fail "gwresults $i said '$line' $(cat "$work/err$i")"
    servers+=("${line#listening on }")
done

# Six players, each uploading the corpus's wins of levels of their own (a run keeps the name it was
# first published under) to one server and publishing the total the runs make through the next one; a
# seventh publishes a total with no runs.
for p in 0 1 2 3 4 5; do
    up=${servers[$((p % 3))]}
    pub=${servers[$(((p + 1) % 3))]}
    args=()
    total=0
    for level in $(seq 1 10); do
        run=$(printf 'level-%02d' "$level")
        if (((level - 1) % 6 == p)); then
            args+=(-F "$run=@$corpus/$run-won.gwrun")
            ms=$("$gwsim" --replay "$corpus/$run-won.gwrun" | sed -E 's/.*"level_time_ms":([0-9]+),"ticks".*/\1/')
            total=$((total + ms / 1000))
        else
            total=$((total + 1000))
        fi
    done
    answer=$(curl -s -H 'Expect:' "${args[@]}" "$up/api/runs?name=Player$p")
    [[ $answer != *'"verified":false'* ]] || fail "a corpus run was refused: $answer"
    upload=$(printf '%s' "$answer" | sed -E 's/^\{"id":([0-9]+),.*/\1/')
    result=$(GATEWARDEN_RESULTS_URL=$pub "$result_address" "$total" "Player$p")
    page=$(curl -s "$result&r=$upload")
    [[ $page == *"Your total is verified"* ]] || fail "Player$p's total $total (upload $upload) is not verified by $pub"
done
forged=$(GATEWARDEN_RESULTS_URL=${servers[2]} "$result_address" 0 Forger)
curl -s "$forged" | grep -q "not verified" || fail "a forged total was verified"

# Every server gives the same answers, byte for byte.
for view in "/api/leaderboard.json" "/api/leaderboard.json?verified=1" "/?verified=1" "/api/runs/3"; do
    first=
    for s in "${servers[@]}"; do
        curl -s "$s$view" >"$work/answer"
        sum=$(sha256sum <"$work/answer" | cut -d' ' -f1)
        [[ -z $first ]] && first=$sum
        [[ $sum == "$first" ]] || fail "$s answers $view differently"
    done
done
names=$(curl -s "${servers[0]}/api/leaderboard.json?verified=1" | grep -o '"name":' | wc -l)
[[ $names == 6 ]] || fail "the verified view lists $names names, not 6"
curl -s "${servers[1]}/api/leaderboard.json" | grep -q '"name":"Forger","total":0,"date":"[0-9-]*","verified":false' ||
    fail "the forged total is not listed unverified"
echo PASS
