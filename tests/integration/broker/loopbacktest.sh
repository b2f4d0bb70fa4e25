#!/usr/bin/env bash
# Nothing of the test broker or of pos-sim listens beyond the machine: every listening socket of
# the broker node, of its Erlang port mapper and tools (the broker's port range) and of pos-sim
# is bound to the loopback address. Runs against the shared private broker of the tests.
#
#   loopbacktest.sh POS_SIM_PROGRAM
set -euo pipefail

possim="$1"
amqp_port="$VITREL_TEST_AMQP_PORT"
broker_pid="$(cat "$VITREL_TEST_BROKER_DIR/rabbitmq.pid")"
work="$(mktemp -d)"
sim_pid=""
finish() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT

QT_QPA_PLATFORM=offscreen "$possim" --port 0 --amqp-port "$amqp_port" \
    --amqp-user "$VITREL_TEST_AMQP_USER" --amqp-password "$VITREL_TEST_AMQP_PASSWORD" \
    --amqp-vhost "$VITREL_TEST_AMQP_VHOST" --images "$work/images" >"$work/out" 2>&1 &
sim_pid=$!
for _ in $(seq 1 300); do
    grep -q 'pos-sim listening on' "$work/out" && break
    kill -0 "$sim_pid" 2>/dev/null || { cat "$work/out" >&2; echo "pos-sim ended" >&2; exit 1; }
    sleep 0.1
done
sim_port="$(sed -n 's/.*pos-sim listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/out" | head -n 1)"
[ -n "$sim_port" ] || { cat "$work/out" >&2; echo "pos-sim did not say its port" >&2; exit 1; }

# Netid State Recv-Q Send-Q Local:Port Peer:Port Process
ours=0
failed=0
seen_ports=" "
while read -r _ _ _ _ local _ process; do
    port="${local##*:}"
    pid="$(printf '%s' "$process" | sed -n 's/.*pid=\([0-9]*\).*/\1/p')"
    mine=0
    [ "$pid" = "$broker_pid" ] || [ "$pid" = "$sim_pid" ] && mine=1
    [ "$port" -ge "$amqp_port" ] && [ "$port" -le $((amqp_port + 9)) ] && mine=1
    [ "$mine" = 1 ] || continue
    ours=$((ours + 1))
    seen_ports="$seen_ports$port "
    case "$local" in
        127.*|\[::1\]:*|\[::ffff:127.*) echo "loopback: $local $process" ;;
        *) echo "LISTENS BEYOND THE MACHINE: $local $process" >&2; failed=1 ;;
    esac
done < <(ss -Hltunp)

# The check is not empty: the AMQP port, the node-to-node port, the port mapper and pos-sim.
for port in "$amqp_port" $((amqp_port + 1)) $((amqp_port + 9)) "$sim_port"; do
    case "$seen_ports" in
        *" $port "*) ;;
        *) echo "no listener seen on port $port" >&2; failed=1 ;;
    esac
done
echo "$ours listening sockets checked"
exit "$failed"
