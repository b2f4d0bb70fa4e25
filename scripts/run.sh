#!/usr/bin/env bash
# Sets up, builds and starts the display. Extra arguments go to the program, e.g.
#   scripts/run.sh --config my-settings.json --data-dir /tmp/vitrel
# Without --config (and without $VITREL_CONFIG) it runs the bundled demo: a private RabbitMQ
# node and the POS simulator on 127.0.0.1, both stopped again when the display exits.
# The window needs a display: a desktop session, or Xvfb (xvfb-run) on a headless machine.
# Without either the program runs offscreen (it works, but nobody sees the window).
set -euo pipefail
cd "$(dirname "$0")/.."
step() { echo "run: $*" >&2; }
# Waits for a background step, saying every 5 s that it still waits and, at the end, how long
# it took: the broker alone takes 10-20 s to answer.
wait_for() {
  local what="$1" pid="$2" waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    waited=$((waited + 1))
    if ((waited % 5 == 0)) && kill -0 "$pid" 2>/dev/null; then
      step "  ... still waiting for $what (${waited} s)"
    fi
  done
  wait "$pid"
}
step "setting up and building (scripts/setup.sh release; installs missing packages first)"
scripts/setup.sh release
data_dir="${VITREL_DATA_DIR:-$HOME/.local/share/vitrel-display}"
args=("$@")

demo=1
for a in "$@"; do [ "$a" = --config ] && demo=0; done
if [ -n "${VITREL_CONFIG:-}" ]; then
  demo=0
  args+=(--config "$VITREL_CONFIG")
fi

if [ "$demo" = 1 ]; then
  demo_dir="$PWD/build/demo"
  broker_port="${VITREL_DEMO_AMQP_PORT:-31820}"
  mkdir -p "$demo_dir"
  step "demo mode — private broker on 127.0.0.1:$broker_port, POS simulator on 127.0.0.1:18080"
  step "starting the private RabbitMQ node ($demo_dir/broker); waiting until it answers and has the demo account (usually 10-20 s)"
  sim_pid=""
  cleanup() {
    [ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null || true
    VITREL_BROKER_AMQP_PORT="$broker_port" scripts/broker.sh stop "$demo_dir/broker" >/dev/null 2>&1 || true
  }
  trap cleanup EXIT INT TERM
  started=$SECONDS
  VITREL_BROKER_AMQP_PORT="$broker_port" scripts/broker.sh start "$demo_dir/broker" >/dev/null &
  wait_for "the broker to answer" $! ||
    { step "the broker did not start (see $demo_dir/broker/log)"; exit 1; }
  step "broker ready after $((SECONDS - started)) s"
  step "starting the POS simulator (log: $demo_dir/pos-sim.log); waiting until it listens on 127.0.0.1:18080"
  started=$SECONDS
  build/release/tools/pos-sim/pos-sim --port 18080 --amqp-port "$broker_port" \
    --amqp-user vitrel-test --amqp-password vitrel-test --amqp-vhost vitrel \
    --images "$demo_dir/images" > "$demo_dir/pos-sim.log" 2>&1 &
  sim_pid=$!
  # A paired display checks its pairing with the simulator as it starts: let it listen first.
  listening=0
  for _ in $(seq 1 100); do
    (exec 3<>/dev/tcp/127.0.0.1/18080) 2>/dev/null && { listening=1; break; }
    kill -0 "$sim_pid" 2>/dev/null || { step "the POS simulator stopped (see $demo_dir/pos-sim.log)"; exit 1; }
    sleep 0.1
  done
  [ "$listening" = 1 ] || step "the POS simulator does not listen after 10 s; starting the display anyway"
  step "simulator ready after $((SECONDS - started)) s"
  step "pair the display with the code 123456 (settings PIN 0000 until paired, 2580 after)"
  args+=(--config tools/pos-sim/display-config.json)
  data_dir="${VITREL_DATA_DIR:-$demo_dir/data}"
fi

program=(build/release/src/vitrel-display --data-dir "$data_dir" --log-stderr "${args[@]}")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  if command -v xvfb-run >/dev/null 2>&1; then
    echo "run: no display; starting under xvfb-run" >&2
    program=(xvfb-run -a -s "-screen 0 1024x768x24" "${program[@]}")
  else
    echo "run: no display and no xvfb-run; running offscreen (install xvfb to see the window)" >&2
    export QT_QPA_PLATFORM=offscreen
  fi
fi
step "starting the display (data folder $data_dir); it logs to this terminal; close it or press Ctrl+C to stop$([ "$demo" = 1 ] && echo ", which also stops the broker and the simulator")"
"${program[@]}"
